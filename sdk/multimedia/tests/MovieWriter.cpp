#include "sdk/multimedia/tests/MovieWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <cmath>

namespace MultimediaTesting {

namespace {

struct Stream {
  AVStream* stream = nullptr;
  AVCodecContext* codec = nullptr;
  ~Stream() { avcodec_free_context(&codec); }
};

bool Drain(AVFormatContext* output, Stream& s, AVFrame* frame) {
  if (avcodec_send_frame(s.codec, frame) < 0) return false;
  AVPacket* packet = av_packet_alloc();
  while (avcodec_receive_packet(s.codec, packet) == 0) {
    av_packet_rescale_ts(packet, s.codec->time_base, s.stream->time_base);
    packet->stream_index = s.stream->index;
    av_interleaved_write_frame(output, packet);
  }
  av_packet_free(&packet);
  return true;
}

bool OpenStream(AVFormatContext* output, const std::string& name, Stream& s, void (*configure)(AVCodecContext*, const MovieRecipe&),
                const MovieRecipe& recipe) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
  if (!codec) return false;
  s.stream = avformat_new_stream(output, nullptr);
  s.codec = avcodec_alloc_context3(codec);
  configure(s.codec, recipe);
  if (output->oformat->flags & AVFMT_GLOBALHEADER) s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(s.codec, codec, nullptr) < 0) return false;
  s.stream->time_base = s.codec->time_base;
  return avcodec_parameters_from_context(s.stream->codecpar, s.codec) >= 0;
}

void ConfigureVideo(AVCodecContext* c, const MovieRecipe& r) {
  c->width = r.width;
  c->height = r.height;
  c->time_base = AVRational{1, r.framesPerSecond};
  c->framerate = AVRational{r.framesPerSecond, 1};
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->gop_size = r.framesPerSecond;
  c->bit_rate = 400000;
}

void ConfigureAudio(AVCodecContext* c, const MovieRecipe&) {
  c->sample_rate = 22050;
  c->sample_fmt = AV_SAMPLE_FMT_FLTP;
  av_channel_layout_default(&c->ch_layout, 2);
  c->time_base = AVRational{1, 22050};
  c->bit_rate = 64000;
}

// A diagonal luma ramp that moves with the frame number over a mid grey.
void FillRamp(AVFrame* frame, int64_t index) {
  for (int row = 0; row < frame->height; ++row)
    for (int x = 0; x < frame->width; ++x) frame->data[0][row * frame->linesize[0] + x] = uint8_t(x + row + index * 4);
  for (int row = 0; row < frame->height / 2; ++row) {
    memset(frame->data[1] + row * frame->linesize[1], 128, frame->width / 2);
    memset(frame->data[2] + row * frame->linesize[2], 128, frame->width / 2);
  }
}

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
  AVFormatContext* output = nullptr;
  if (avformat_alloc_output_context2(&output, nullptr, recipe.format.c_str(), path.c_str()) < 0) return false;
  Stream video, audio;
  bool ok = OpenStream(output, recipe.videoCodec, video, ConfigureVideo, recipe) &&
            (recipe.audioCodec.empty() || OpenStream(output, recipe.audioCodec, audio, ConfigureAudio, recipe)) &&
            avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(output, nullptr) >= 0;
  if (ok) {
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = recipe.width;
    frame->height = recipe.height;
    av_frame_get_buffer(frame, 0);
    int64_t index = 0;
    for (uint32_t colour : recipe.colours)
      for (int i = 0; i < recipe.framesPerColour; ++i, ++index) {
        av_frame_make_writable(frame);
        if (recipe.ramp)
          FillRamp(frame, index);
        else
          FillColour(frame, colour);
        frame->pts = index;
        Drain(output, video, frame);
      }
    Drain(output, video, nullptr);
    av_frame_free(&frame);
    if (audio.codec) {
      const int total = int(index * 22050 / recipe.framesPerSecond);
      AVFrame* samples = av_frame_alloc();
      samples->format = AV_SAMPLE_FMT_FLTP;
      samples->nb_samples = audio.codec->frame_size;
      samples->sample_rate = 22050;
      av_channel_layout_copy(&samples->ch_layout, &audio.codec->ch_layout);
      av_frame_get_buffer(samples, 0);
      for (int at = 0; at < total; at += samples->nb_samples) {
        av_frame_make_writable(samples);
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
      av_frame_free(&samples);
    }
    ok = av_write_trailer(output) >= 0;
  }
  if (output->pb) avio_closep(&output->pb);
  avformat_free_context(output);
  return ok;
}

}  // namespace MultimediaTesting
