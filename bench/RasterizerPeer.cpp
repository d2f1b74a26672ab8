// The software Direct3D device against the best software OpenGL a player could use instead,
// Mesa's llvmpipe (OpenGL 3.3 core through EGL without a display, into an offscreen
// framebuffer), drawing the same scenes in one run, scene by scene and turn by turn, so that a
// busy machine slows both alike. Prints a table: milliseconds a frame (median), llvmpipe's time
// over ours, and for the layer scenes the share of the memory limit (a streaming loop of a
// blended layer's shape: read a texture row and a target row, write the target row). The device's
// frames end when every draw is done, as glFinish ends OpenGL's; neither presents.
//
//   taskset -c 3 bench_RasterizerPeer --threads 1
//   taskset -c 3,4 bench_RasterizerPeer --threads 2
//
// Both renderers get the same thread count; pin the program so that they also get the same
// cores. Refuses to run on anything but llvmpipe.
#include "bench/OpenGl.h"
#include "bench/RasterizerScenes.h"

#include <emmintrin.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace rasterizer_scenes;

constexpr int kWidth = 1280, kHeight = 960;

double Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "bench_RasterizerPeer: %s\n", message.c_str());
  std::exit(1);
}

GLuint CompileProgram(const char* vertexSource, const char* fragmentSource) {
  auto compile = [](GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[2048];
      glGetShaderInfoLog(shader, sizeof log, nullptr, log);
      Fail(std::string("shader: ") + log);
    }
    return shader;
  };
  const GLuint program = glCreateProgram();
  glAttachShader(program, compile(GL_VERTEX_SHADER, vertexSource));
  glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragmentSource));
  glLinkProgram(program);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) Fail("program does not link");
  return program;
}

// The same scenes with OpenGL on llvmpipe.
class GlScene {
 public:
  explicit GlScene(unsigned threads) {
    // llvmpipe reads these when the first context is made.
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) Fail("no eglGetPlatformDisplayEXT");
    m_Display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (m_Display == EGL_NO_DISPLAY || !eglInitialize(m_Display, &major, &minor)) Fail("no surfaceless EGL display");
    if (!eglBindAPI(EGL_OPENGL_API)) Fail("no OpenGL through EGL");
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_DONT_CARE, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config;
    EGLint configs = 0;
    if (!eglChooseConfig(m_Display, configAttributes, &config, 1, &configs) || configs < 1) Fail("no EGL config");
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_NONE};
    m_Context = eglCreateContext(m_Display, config, EGL_NO_CONTEXT, contextAttributes);
    if (m_Context == EGL_NO_CONTEXT || !eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context))
      Fail("no OpenGL 3.3 core context");
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer || !std::strstr(renderer, "llvmpipe")) {
      std::fprintf(stderr, "bench_RasterizerPeer: not llvmpipe: %s\n", renderer ? renderer : "?");
      std::exit(1);
    }
    m_Renderer = renderer;
    MakeTarget();
    MakeTexture();
    MakePrograms();
    MakeQuads();
    MakeSamplers();
  }

  ~GlScene() {
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_Display, m_Context);
    eglTerminate(m_Display);
  }

  const std::string& Renderer() const { return m_Renderer; }

  void Frame(int layers, bool rotatedLayer) {
    glClear(GL_COLOR_BUFFER_BIT);
    Filter(GL_LINEAR);
    glUseProgram(m_LayerProgram);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(m_Quads[0]);
    for (int layer = 0; layer < layers; ++layer) glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (rotatedLayer) {
      glBindVertexArray(m_Quads[1]);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glDisable(GL_BLEND);
    glFinish();
  }

  // Its units sampling as the device's stages do.
  void ShaderFrame(int coordinateSets, const TapSampling& sampling, TapProgram program = kTapSum) {
    for (GLuint unit = 0; unit < 4; ++unit) glBindSampler(unit, m_Samplers[Index(sampling, unit)]);
    glUseProgram(m_TapPrograms[program]);
    glBindVertexArray(m_Quads[coordinateSets == 4 ? 3 : 2]);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    for (GLuint unit = 0; unit < 4; ++unit) glBindSampler(unit, 0);
    glFinish();
  }

 private:
  static constexpr DWORD kAddressModes[3] = {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP};
  static constexpr GLint kWraps[3] = {GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE};

  // The sampler object of a unit: by filter (point, bilinear), then by addressing.
  static int Index(const TapSampling& sampling, GLuint unit) {
    const int address = int(std::find(kAddressModes, kAddressModes + 3, sampling.address[unit]) - kAddressModes);
    if (address == 3) Fail("an addressing mode the peer is not given");
    return (sampling.filter[unit] == D3DTEXF_LINEAR ? 3 : 0) + address;
  }

  struct Vertex {
    float x, y;
    float color[4];
    float tex[4][2];
  };

  // The one texture every unit reads.
  static void Filter(GLint filter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  }

  void MakeTarget() {
    GLuint target, framebuffer;
    glGenTextures(1, &target);
    glBindTexture(GL_TEXTURE_2D, target);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) Fail("framebuffer incomplete");
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
  }

  void MakeTexture() {
    std::vector<uint32_t> texels(size_t(kTextureWidth) * kTextureHeight);
    for (uint32_t y = 0; y < kTextureHeight; ++y)
      for (uint32_t x = 0; x < kTextureWidth; ++x) texels[size_t(y) * kTextureWidth + x] = LayerTexel(x, y);
    GLuint texture;
    glGenTextures(1, &texture);
    for (GLenum unit = 0; unit < 4; ++unit) {  // the four stages read one texture, as in the device's scene
      glActiveTexture(GL_TEXTURE0 + unit);
      glBindTexture(GL_TEXTURE_2D, texture);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureWidth, kTextureHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);  // the device's default addressing
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }

  void MakePrograms() {
    static const char kVertex[] =
        "#version 330 core\n"
        "layout(location = 0) in vec2 position;\n"
        "layout(location = 1) in vec4 color;\n"
        "layout(location = 2) in vec2 tex0;\n"
        "layout(location = 3) in vec2 tex1;\n"
        "layout(location = 4) in vec2 tex2;\n"
        "layout(location = 5) in vec2 tex3;\n"
        "out vec4 diffuse;\n"
        "out vec2 uv0, uv1, uv2, uv3;\n"
        "void main() {\n"
        "  gl_Position = vec4(position, 0.0, 1.0);\n"
        "  diffuse = color; uv0 = tex0; uv1 = tex1; uv2 = tex2; uv3 = tex3;\n"
        "}\n";
    static const char kLayer[] =
        "#version 330 core\n"
        "in vec4 diffuse;\n"
        "in vec2 uv0, uv1, uv2, uv3;\n"
        "uniform sampler2D t0;\n"
        "out vec4 result;\n"
        "void main() { result = texture(t0, uv0) * diffuse; }\n";
    // The device's programs: each step held in [-1, 1] as the device holds it.
    static const char kTapsHead[] =
        "#version 330 core\n"
        "in vec4 diffuse;\n"
        "in vec2 uv0, uv1, uv2, uv3;\n"
        "uniform sampler2D t0, t1, t2, t3;\n"
        "uniform vec4 c[6];\n"
        "out vec4 result;\n"
        "vec4 held(vec4 x) { return clamp(x, -1.0, 1.0); }\n"
        "void main() {\n";
    static const char* const kTapsBodies[kTapPrograms] = {
        "  vec4 r = held(texture(t0, uv0) * c[0]);\n"
        "  r = held(texture(t1, uv1) * c[1] + r);\n"
        "  r = held(texture(t2, uv2) * c[2] + r);\n"
        "  result = clamp(texture(t3, uv3) * c[3] + r, 0.0, 1.0);\n"
        "}\n",
        "  vec4 r = held(texture(t0, uv0) * c[0]);\n"
        "  r = held(texture(t1, uv1) * c[1] + r);\n"
        "  r = held(texture(t2, uv2) * c[2] + r);\n"
        "  r = held(texture(t3, uv3) * c[3] + r);\n"
        "  result = clamp(vec4(vec3(dot(r.rgb, c[4].rgb)), r.a), 0.0, 1.0);\n"
        "}\n",
        "  vec4 r = held(texture(t1, uv1) * c[1]);\n"
        "  r = held(texture(t2, uv2) * c[2] + r);\n"
        "  r = held(texture(t3, uv3) * c[3] + r);\n"
        "  vec4 first = texture(t0, uv0);\n"
        "  result = clamp(first.a - c[5].a > 0.5 ? first : r, 0.0, 1.0);\n"
        "}\n"};
    m_LayerProgram = CompileProgram(kVertex, kLayer);
    for (int p = 0; p < kTapPrograms; ++p) {
      const std::string fragment = std::string(kTapsHead) + kTapsBodies[p];
      const GLuint program = m_TapPrograms[p] = CompileProgram(kVertex, fragment.c_str());
      glUseProgram(program);
      for (int i = 0; i < 4; ++i) {
        // Appended piece by piece: GCC 12 reports a false overlap (-Wrestrict) for "text" + std::string&&.
        std::string sampler = "t";
        sampler += std::to_string(i);
        glUniform1i(glGetUniformLocation(program, sampler.c_str()), i);
        const float w = kTapWeights[i];
        std::string weight = "c[";
        weight += std::to_string(i);
        weight += ']';
        glUniform4f(glGetUniformLocation(program, weight.c_str()), w, w, w, w);
      }
      glUniform4fv(glGetUniformLocation(program, "c[4]"), 1, kGreyWeights);
      glUniform4f(glGetUniformLocation(program, "c[5]"), 0, 0, 0, kChoiceLevel);
    }
    glUseProgram(m_LayerProgram);
    glUniform1i(glGetUniformLocation(m_LayerProgram, "t0"), 0);
  }

  void MakeSamplers() {
    glGenSamplers(6, m_Samplers);
    for (int i = 0; i < 6; ++i) {
      const GLint filter = i >= 3 ? GL_LINEAR : GL_NEAREST;
      glSamplerParameteri(m_Samplers[i], GL_TEXTURE_MIN_FILTER, filter);
      glSamplerParameteri(m_Samplers[i], GL_TEXTURE_MAG_FILTER, filter);
      glSamplerParameteri(m_Samplers[i], GL_TEXTURE_WRAP_S, kWraps[i % 3]);
      glSamplerParameteri(m_Samplers[i], GL_TEXTURE_WRAP_T, kWraps[i % 3]);
    }
  }

  // 0: the 1:1 layer, 1: the rotated layer, 2: the shader pass with one set (taps 1-3 at the
  // corner, as the device reads missing sets), 3: with four offset sets.
  void MakeQuads() {
    glGenVertexArrays(4, m_Quads);
    for (int kind = 0; kind < 4; ++kind) {
      float position[4][2], tex[4][2];
      LayerCorners(float(kWidth), float(kHeight), kind == 1 ? kRotation : 0, kind == 1 ? kScale : 1, position, tex);
      const float alpha = kind == 0 ? float(kLayerColor >> 24) / 255.0f : 1.0f;
      Vertex v[4];
      for (int i = 0; i < 4; ++i) {
        v[i] = {2 * position[i][0] / kWidth - 1, 1 - 2 * position[i][1] / kHeight, {1, 1, 1, alpha}, {}};
        for (int set = 0; set < 4; ++set) {
          const bool used = kind != 2 || set == 0;
          const bool offset = kind == 3;
          v[i].tex[set][0] = used ? tex[i][0] + (offset ? kBlurOffsets[set][0] / float(kTextureWidth) : 0) : 0;
          v[i].tex[set][1] = used ? tex[i][1] + (offset ? kBlurOffsets[set][1] / float(kTextureHeight) : 0) : 0;
        }
      }
      glBindVertexArray(m_Quads[kind]);
      GLuint buffer;
      glGenBuffers(1, &buffer);
      glBindBuffer(GL_ARRAY_BUFFER, buffer);
      glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STATIC_DRAW);
      glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
      glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
      for (int set = 0; set < 4; ++set)
        glVertexAttribPointer(GLuint(2 + set), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, tex) + sizeof(float) * 2 * size_t(set)));
      for (GLuint attribute = 0; attribute < 6; ++attribute) glEnableVertexAttribArray(attribute);
    }
  }

  EGLDisplay m_Display = EGL_NO_DISPLAY;
  EGLContext m_Context = EGL_NO_CONTEXT;
  std::string m_Renderer;
  GLuint m_LayerProgram = 0, m_TapPrograms[kTapPrograms] = {};
  GLuint m_Quads[4] = {};
  GLuint m_Samplers[6] = {};
};

// A blended layer's memory traffic with next to no arithmetic: each target row averaged with a
// texture row (the texture as wide as the scenes' texture).
class MemoryLimit {
 public:
  MemoryLimit() : m_Texture(size_t(kTextureWidth) * kTextureHeight, 0x80402010u), m_Target(size_t(kWidth) * kHeight) {}
  void Layer() {
    for (int y = 0; y < kHeight; ++y) {
      const __m128i* from = reinterpret_cast<const __m128i*>(&m_Texture[size_t(y) * kTextureWidth]);
      __m128i* to = reinterpret_cast<__m128i*>(&m_Target[size_t(y) * kWidth]);
      for (int x = 0; x < kWidth / 4; ++x)
        _mm_storeu_si128(to + x, _mm_avg_epu8(_mm_loadu_si128(from + x), _mm_loadu_si128(to + x)));
    }
  }

 private:
  std::vector<uint32_t> m_Texture, m_Target;
};

// Median milliseconds a frame of `frame`, over `repeats` batches of about 0.2 s each.
struct Timing {
  explicit Timing(std::function<void()> f) : frame(std::move(f)) {}
  std::function<void()> frame;
  std::vector<double> batches;
  int framesPerBatch = 0;

  void Calibrate() {
    for (int i = 0; i < 3; ++i) frame();  // caches, lazy set-up
    const double start = Now();
    int frames = 0;
    while (Now() - start < 0.1) {
      frame();
      ++frames;
    }
    framesPerBatch = std::max(2, frames * 2);
  }
  void Batch() {
    const double start = Now();
    for (int i = 0; i < framesPerBatch; ++i) frame();
    batches.push_back((Now() - start) * 1000.0 / framesPerBatch);
  }
  double Median() {
    std::sort(batches.begin(), batches.end());
    return batches[batches.size() / 2];
  }
};

struct Scene {
  std::string name;
  int layers;  // blended full-screen layers, for the memory-limit share; 0: none
  std::function<void()> ours, peer;
};

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = 1;
  int repeats = 7;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--threads") == 0) threads = unsigned(std::atoi(argv[i + 1]));
    else if (std::strcmp(argv[i], "--repeats") == 0) repeats = std::max(1, std::atoi(argv[i + 1]));
  }
  GlScene gl(threads);
  D3DScene d3d(kWidth, kHeight, threads);
  MemoryLimit memory;
  // The device's frames end as OpenGL's do: every draw done, nothing presented.
  constexpr auto kFinish = D3DScene::Ending::kFinish;
  std::vector<Scene> scenes = {
      {"clear", 0, [&] { d3d.Frame(0, false, kFinish); }, [&] { gl.Frame(0, false); }},
      {"3 layers", 3, [&] { d3d.Frame(3, false, kFinish); }, [&] { gl.Frame(3, false); }},
      {"6 layers", 6, [&] { d3d.Frame(6, false, kFinish); }, [&] { gl.Frame(6, false); }},
      {"rotated, scaled layer", 0, [&] { d3d.Frame(0, true, kFinish); }, [&] { gl.Frame(0, true); }},
      {"6 layers + rotated", 0, [&] { d3d.Frame(6, true, kFinish); }, [&] { gl.Frame(6, true); }},
      {"four-tap ps.1.0 pass", 0, [&] { d3d.ShaderFrame(1, kFinish); }, [&] { gl.ShaderFrame(1, kTapsBilinear); }},
      {"four-tap blur, 4 coordinate sets", 0, [&] { d3d.ShaderFrame(4, kFinish); },
       [&] { gl.ShaderFrame(4, kTapsBilinear); }},
  };
  // The passes with their stages sampling otherwise (every filter and addressing the peer is
  // given), and the programs that go on from the sum, sampled every way.
  const std::pair<const char*, const TapSampling*> samplings[] = {
      {"bilinear", &kTapsBilinear},
      {"point-sampled", &kTapsPoint},
      {"stage 0 bilinear, 1-3 point-sampled", &kTapsFirstBilinear},
      {"filters and addressing mixed", &kTapsMixed},
  };
  const char* const programs[kTapPrograms] = {"four-tap", "four-tap grey (dp3)", "four-tap choice (cnd)"};
  for (int program = 0; program < kTapPrograms; ++program)
    for (const auto& [label, sampling] : samplings)
      for (int sets : {1, 4}) {
        if (program == kTapSum && sampling == &kTapsBilinear) continue;  // the two passes above
        const TapSampling& taps = *sampling;
        const auto shape = TapProgram(program);
        const std::string name = std::string(programs[program]) + ", " +
                                 (sets == 1 ? "1 coordinate set" : "4 coordinate sets") + ", " + label;
        scenes.push_back({name, 0, [&d3d, sets, &taps, shape] { d3d.ShaderFrame(sets, kFinish, taps, shape); },
                          [&gl, sets, &taps, shape] { gl.ShaderFrame(sets, taps, shape); }});
      }
  Timing limit([&] { memory.Layer(); });
  limit.Calibrate();
  std::vector<Timing> ours, peer;
  for (const Scene& scene : scenes) {
    ours.emplace_back(scene.ours);
    peer.emplace_back(scene.peer);
    ours.back().Calibrate();
    peer.back().Calibrate();
  }
  // Turn by turn, so that a change of load hits both renderers alike.
  for (int r = 0; r < repeats; ++r) {
    limit.Batch();
    for (size_t s = 0; s < scenes.size(); ++s) {
      ours[s].Batch();
      peer[s].Batch();
    }
  }
  const double layerLimit = limit.Median();
  const double clear = ours[0].Median();
  std::printf("%dx%d, %u thread(s), medians of %d batches; peer: %s\n", kWidth, kHeight, threads, repeats,
              gl.Renderer().c_str());
  std::printf("memory limit of one blended layer (stream of the same shape): %.3f ms (%.3f ns a pixel)\n\n", layerLimit,
              layerLimit * 1e6 / (kWidth * kHeight));
  std::printf("| scene | device ms | llvmpipe ms | llvmpipe / device | share of the memory limit |\n");
  std::printf("|---|---|---|---|---|\n");
  for (size_t s = 0; s < scenes.size(); ++s) {
    const double mine = ours[s].Median(), theirs = peer[s].Median();
    char share[32] = "-";
    if (scenes[s].layers > 0)
      std::snprintf(share, sizeof share, "%.0f %%", 100.0 * scenes[s].layers * layerLimit / std::max(1e-9, mine - clear));
    std::printf("| %s | %.2f | %.2f | %.2f | %s |\n", scenes[s].name.c_str(), mine, theirs, theirs / mine, share);
  }
  const double perLayer = (ours[2].Median() - ours[1].Median()) / 3;
  std::printf("\none 1:1 blended layer (6 layers - 3 layers, / 3): %.3f ms, %.3f ns a pixel, %.0f %% of the limit\n",
              perLayer, perLayer * 1e6 / (kWidth * kHeight), 100.0 * layerLimit / perLayer);
  return 0;
}
