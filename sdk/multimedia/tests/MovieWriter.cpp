/*
 * Encodes synthetic pictures, and a sine tone when an audio codec is named, and muxes them into a
 * movie file. WriteMovie opens the streams, then the file, then writes the header; only after
 * these succeed does it feed frames through Drain, which passes the packets to the muxer. The
 * video is encoded and flushed first, because its frame count sets the length of the sound. The
 * trailer comes last, once both encoders are empty.
 */
#include "sdk/multimedia/tests/MovieWriter.h"

#include "platform/dshow/MovieLibraries.h"

#include <cmath>

namespace MultimediaTesting {

namespace {

// The movie libraries, opened with the first movie written: the tools that link the writer start
// without mapping them and the hundred libraries they pull in.
struct Libraries {
  const vost::dshow::MovieLibraries& av;
  const vost::dshow::MovieWriterLibraries& out;
};

// Owns the codec context but not the stream, which belongs to the output context and goes with it.
// An unused audio Stream keeps a null codec, which the free call accepts and WriteMovie reads as
// no sound.
struct Stream {
  const Libraries& lib;
  AVStream* stream = nullptr;
  AVCodecContext* codec = nullptr;
  ~Stream() { lib.av.avcodecFreeContext(&codec); }
};

// Sends one frame and writes every packet the encoder has ready, which may be none while it
// buffers. A null frame flushes what it still holds, and nothing more can be sent afterwards.
bool Drain(AVFormatContext* output, Stream& s, AVFrame* frame) {
  const Libraries& lib = s.lib;
  if (lib.out.avcodecSendFrame(s.codec, frame) < 0) return false;
  AVPacket* packet = lib.av.avPacketAlloc();
  while (lib.out.avcodecReceivePacket(s.codec, packet) == 0) {
    // Writing the header may change the stream's time base, so the codec's ticks are converted:
    // pts 5 at 1/10 becomes 500 at 1/1000.
    lib.out.avPacketRescaleTs(packet, s.codec->time_base, s.stream->time_base);
    packet->stream_index = s.stream->index;
    lib.out.avInterleavedWriteFrame(output, packet);
  }
  lib.av.avPacketFree(&packet);
  return true;
}

bool OpenStream(AVFormatContext* output, const std::string& name, Stream& s,
                void (*configure)(const Libraries&, AVCodecContext*, const MovieRecipe&),
                const MovieRecipe& recipe) {
  const Libraries& lib = s.lib;
  const AVCodec* codec = lib.out.avcodecFindEncoderByName(name.c_str());
  if (!codec) return false;
  s.stream = lib.out.avformatNewStream(output, nullptr);
  s.codec = lib.av.avcodecAllocContext3(codec);
  configure(lib, s.codec, recipe);
  // Must precede the opening of the codec, which then puts its headers in extradata instead of the
  // packets. The parameters are copied after opening so that they include it.
  if (output->oformat->flags & AVFMT_GLOBALHEADER) s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (lib.av.avcodecOpen2(s.codec, codec, nullptr) < 0) return false;
  s.stream->time_base = s.codec->time_base;
  return lib.out.avcodecParametersFromContext(s.stream->codecpar, s.codec) >= 0;
}

void ConfigureVideo(const Libraries&, AVCodecContext* c, const MovieRecipe& r) {
  c->width = r.width;
  c->height = r.height;
  // One tick is one frame, so WriteMovie can use the frame index as pts.
  c->time_base = AVRational{1, r.framesPerSecond};
  c->framerate = AVRational{r.framesPerSecond, 1};
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->gop_size = r.framesPerSecond;
  c->bit_rate = 400000;
}

void ConfigureAudio(const Libraries& lib, AVCodecContext* c, const MovieRecipe&) {
  c->sample_rate = 22050;
  c->sample_fmt = AV_SAMPLE_FMT_FLTP;
  lib.out.avChannelLayoutDefault(&c->ch_layout, 2);
  c->time_base = AVRational{1, 22050};
  c->bit_rate = 64000;
}

// A diagonal luma ramp that moves with the frame number over a mid grey.
void FillRamp(AVFrame* frame, int64_t index) {
  // The cast wraps at 256, so the ramp repeats every 64 frames.
  for (int row = 0; row < frame->height; ++row)
    for (int x = 0; x < frame->width; ++x) frame->data[0][row * frame->linesize[0] + x] = uint8_t(x + row + index * 4);
  for (int row = 0; row < frame->height / 2; ++row) {
    memset(frame->data[1] + row * frame->linesize[1], 128, frame->width / 2);
    memset(frame->data[2] + row * frame->linesize[2], 128, frame->width / 2);
  }
}

// Converts to limited-range YUV and fills the planes; pure red 0xFF0000 gives y 82, u 90, v 240.
// The chroma planes have half the width and height.
void FillColour(AVFrame* frame, uint32_t rgb) {
  const double r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  const int y = int(std::lround(16 + 0.257 * r + 0.504 * g + 0.098 * b));
  const int u = int(std::lround(128 - 0.148 * r - 0.291 * g + 0.439 * b));
  const int v = int(std::lround(128 + 0.439 * r - 0.368 * g - 0.071 * b));
  for (int row = 0; row < frame->height; ++row) memset(frame->data[0] + row * frame->linesize[0], y, frame->width);
  for (int row = 0; row < frame->height / 2; ++row) {
    memset(frame->data[1] + row * frame->linesize[1], u, frame->width / 2);
    memset(frame->data[2] + row * frame->linesize[2], v, frame->width / 2);
  }
}

}  // namespace

bool WriteMovie(const std::string& path, const MovieRecipe& recipe) {
  const vost::dshow::MovieLibraries* av = vost::dshow::LoadMovieLibraries();
  const vost::dshow::MovieWriterLibraries* out = vost::dshow::LoadMovieWriterLibraries();
  if (!av || !out) return false;
  const Libraries lib{*av, *out};
  AVFormatContext* output = nullptr;
  if (lib.out.avformatAllocOutputContext2(&output, nullptr, recipe.format.c_str(), path.c_str()) < 0) return false;
  Stream video{lib}, audio{lib};
  bool ok = OpenStream(output, recipe.videoCodec, video, ConfigureVideo, recipe) &&
            (recipe.audioCodec.empty() || OpenStream(output, recipe.audioCodec, audio, ConfigureAudio, recipe)) &&
            lib.out.avioOpen(&output->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && lib.out.avformatWriteHeader(output, nullptr) >= 0;
  if (ok) {
    AVFrame* frame = lib.av.avFrameAlloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = recipe.width;
    frame->height = recipe.height;
    lib.out.avFrameGetBuffer(frame, 0);
    int64_t index = 0;
    for (uint32_t colour : recipe.colours)
      for (int i = 0; i < recipe.framesPerColour; ++i, ++index) {
        // The encoder may still hold a reference to the last picture; this gives the frame a
        // buffer of its own before it is overwritten.
        lib.out.avFrameMakeWritable(frame);
        if (recipe.ramp)
          FillRamp(frame, index);
        else
          FillColour(frame, colour);
        frame->pts = index;
        Drain(output, video, frame);
      }
    Drain(output, video, nullptr);
    lib.av.avFrameFree(&frame);
    if (audio.codec) {
      // Twenty frames at 10 per second give 44100 samples. The loop sends whole blocks, so the
      // sound may run slightly past the pictures.
      const int total = int(index * 22050 / recipe.framesPerSecond);
      AVFrame* samples = lib.av.avFrameAlloc();
      samples->format = AV_SAMPLE_FMT_FLTP;
      samples->nb_samples = audio.codec->frame_size;
      samples->sample_rate = 22050;
      lib.out.avChannelLayoutCopy(&samples->ch_layout, &audio.codec->ch_layout);
      lib.out.avFrameGetBuffer(samples, 0);
      for (int at = 0; at < total; at += samples->nb_samples) {
        lib.out.avFrameMakeWritable(samples);
        // The phase comes from the absolute sample number, so the tone continues unbroken across
        // blocks. With toneFrom 3.0, samples before 66150 are silent.
        for (int n = 0; n < samples->nb_samples; ++n)
          for (int channel = 0; channel < 2; ++channel)
            reinterpret_cast<float*>(samples->data[channel])[n] =
                at + n < recipe.toneFrom * 22050.0
                    ? 0.0f
                    : float(0.5 * std::sin(2 * M_PI * recipe.toneHz * (at + n) / 22050.0));
        samples->pts = at;
        Drain(output, audio, samples);
      }
      Drain(output, audio, nullptr);
      lib.av.avFrameFree(&samples);
    }
    ok = lib.out.avWriteTrailer(output) >= 0;
  }
  if (output->pb) lib.out.avioClosep(&output->pb);
  lib.out.avformatFreeContext(output);
  return ok;
}

}  // namespace MultimediaTesting
