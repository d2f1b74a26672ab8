// Picture files as the game and its tools read them: a BMP file (with an alpha companion cut from
// its own first bytes) decoded by the image reader, loaded by the window layer's bitmap loader,
// and made into a surface, a texture and a tiled picture on the headless device. Whatever the
// reader accepts must hold as many rows of its pitch as its size says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/HeadlessDevice.h"
#include "platform/win32/Owner.h"
#include "platform/win32/gdi/Gdi.h"
#include "platform/win32/user/User.h"
#include "sdk/graphics2d/image/ImageFileBMP.h"
#include "sdk/graphics2d/surface/DIB.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/graphics3d/TextureMulti.h"

namespace {

using namespace VostGameSDK4th::Base::Graphics;

// Made before the first input, kept for the run.
gsl::owner<fuzzing::HeadlessDevice*> device = nullptr;

void Put(const char* path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

// The decoded picture's rows are all there: the pitch covers the width, and the last byte of the
// last row and of the alpha plane can be read.
void CheckDecoded(Graphics2D::CImageFileBMP& image) {
  const SIZE size = image.GetSize();
  const uint64_t rowBytes = uint64_t(size.cx) * (image.GetBitCount() / 8);
  if (size.cx <= 0 || size.cy <= 0 || image.GetPitch() < rowBytes || !image.GetBits()) std::abort();
  volatile BYTE last = image.GetBits()[size_t(image.GetPitch()) * size_t(size.cy) - 1];
  if (const BYTE* alpha = image.GetAlphaBits()) last = alpha[size_t(image.GetAlphaPitch()) * size_t(size.cy) - 1];
  (void)last;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::filesystem::create_directories("imagefuzz");
  device = new fuzzing::HeadlessDevice("ImageFuzz");
  return 0;
}

// First byte: which consumers run and how much of the file the alpha companion takes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t mode = data[0], alphaShare = data[1];
  const std::vector<BYTE> bmp(data + 2, data + size);
  const std::vector<BYTE> alp(bmp.begin(), bmp.begin() + std::ptrdiff_t(bmp.size() * alphaShare / 255));

  Graphics2D::CImageFileBMP image;
  if (image.OpenFromBytes(bmp)) {
    image.SetAlphaFromBytes(alp);
    CheckDecoded(image);
  }

  Put("imagefuzz/a.bmp", bmp.data(), bmp.size());
  if (mode & 1) {
    Put("imagefuzz/a.alp", alp.data(), alp.size());
  } else {
    std::filesystem::remove("imagefuzz/a.alp");
  }
  if (mode & 2) {
    if (HANDLE bitmap = LoadImageA(nullptr, "imagefuzz/a.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE))
      DeleteObject(static_cast<HGDIOBJ>(bitmap));
  }
  if (mode & 4) {
    Graphics2D::CDIB dib;
    static constexpr Graphics2D::SurfaceFormat kFormats[] = {20, 22, 23, 103};
    dib.Load("imagefuzz\\a.bmp", (mode & 8) != 0, kFormats[(mode >> 4) & 3], 0);
  }
  if (mode & 64) {
    Graphics3D::CD3DTexture texture;
    if (mode & 8)
      texture.CreateAlphaFromFile("imagefuzz\\a.bmp", D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    else
      texture.CreateFromFile("imagefuzz\\a.bmp", (mode & 16) ? D3DFMT_A8R8G8B8 : D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, (mode & 32) != 0);
  }
  if (mode & 128) {
    Graphics3D::CTextureMulti picture;
    picture.CreateFromFile("imagefuzz\\a.bmp", (mode & 16) ? D3DFMT_A8R8G8B8 : D3DFMT_R5G6B5, D3DPOOL_MANAGED, (mode & 32) != 0);
  }
  return 0;
}
