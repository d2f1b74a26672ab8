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

  // The play controls are virtual so that a layer's tests can record what it asks of its movie.
  virtual bool Load(const std::string& fileName);
  virtual bool Play();
  virtual bool Pause();
  virtual bool Stop();
  virtual bool IsPlay();
  virtual bool IsPause();
  virtual bool HasGraph() const { return m_Graph != nullptr; }
  virtual bool SetPosition(double seconds);
  virtual double GetPosition();
  virtual double GetDuration();
  virtual bool SetVolume(int linear);
  virtual bool ResetBalance();
  // The texture with the latest complete frame, or null; sets whether the movie has ended.
  virtual Graphics::Graphics3D::CD3DTexture* UpdateTexture();
  bool IsEnded() const { return m_Ended; }
  void ClearEnded() { m_Ended = false; }
  CTextureRenderer* GetRenderer() const { return m_Renderer; }
  // The video's width and height; (0, 0) without a renderer.
  virtual void GetVideoSize(int size[2]);
  virtual void Release();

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
