// A movie played into a texture: builds the filter graph with the texture renderer (and the
// audio renderer when the window's sound device works), controls it and hands out the texture
// with the latest complete frame.
#pragma once

#include "platform/dshow/DShow.h"
#include "sdk/graphics3d/D3DTexture.h"
#include "sdk/multimedia/TextureRenderer.h"

#include <string>

namespace VostGameSDK4th::Base::Multimedia {

class CMovieTexture {
 public:
  CMovieTexture();
  virtual ~CMovieTexture();
  CMovieTexture(const CMovieTexture&) = delete;
  CMovieTexture& operator=(const CMovieTexture&) = delete;

  bool Load(const std::string& fileName);
  bool Play();
  bool Pause();
  bool IsPlay();
  bool IsPause();
  bool SetPosition(double seconds);
  double GetPosition();
  double GetDuration();
  bool SetVolume(int linear);
  bool ResetBalance();
  // The texture with the latest complete frame, or null; sets whether the movie has ended.
  Graphics::Graphics3D::CD3DTexture* UpdateTexture();
  bool IsEnded() const { return m_Ended; }
  CTextureRenderer* GetRenderer() const { return m_Renderer; }
  void Release();

 private:
  bool _CreateGraph(const std::string& fileName);
  bool _Fail(const char* message);
  bool _IsState(FILTER_STATE state);
  void _ConnectOnePin();
  void _ConnectTwoPins();
  int _CountOutputPins(IBaseFilter* filter);
  static IPin* _FindFreePin(IBaseFilter* filter, PIN_DIRECTION direction);

  IGraphBuilder* m_Graph = nullptr;
  IMediaControl* m_Control = nullptr;
  IMediaPosition* m_Position = nullptr;
  IMediaEvent* m_Event = nullptr;
  IBasicAudio* m_Audio = nullptr;
  CTextureRenderer* m_Renderer = nullptr;
  IBaseFilter* m_RendererFilter = nullptr;
  IPin* m_RendererIn = nullptr;
  IBaseFilter* m_Source = nullptr;
  IPin* m_SourceOut = nullptr;
  IBaseFilter* m_AudioRenderer = nullptr;
  IPin* m_AudioIn = nullptr;
  IPin* m_AudioOut = nullptr;
  bool m_Ended = false;
};

}  // namespace VostGameSDK4th::Base::Multimedia
