// The movie libraries' functions, opened with the first movie rather than at the process's start:
// they and the libraries they pull in are about a fifth of the game's resident memory and a
// hundred libraries to map at start-up, and most scenes show no movie.
// Only the platform's movie sources include this header, and the tests' movie writer
// (sdk/multimedia/tests), whose tools would otherwise map them at every start.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace vost::dshow {

// Each function the movie sources call: the name they call it by, and the library's own.
#define VOST_MOVIE_FUNCTIONS(X)                                \
  X(avLogSetLevel, av_log_set_level)                           \
  X(avFrameAlloc, av_frame_alloc)                              \
  X(avFrameFree, av_frame_free)                                \
  X(avFrameUnref, av_frame_unref)                              \
  X(avPacketAlloc, av_packet_alloc)                            \
  X(avPacketFree, av_packet_free)                              \
  X(avPacketUnref, av_packet_unref)                            \
  X(avcodecAllocContext3, avcodec_alloc_context3)              \
  X(avcodecFreeContext, avcodec_free_context)                  \
  X(avcodecParametersToContext, avcodec_parameters_to_context) \
  X(avcodecOpen2, avcodec_open2)                               \
  X(avcodecSendPacket, avcodec_send_packet)                    \
  X(avcodecReceiveFrame, avcodec_receive_frame)                \
  X(avcodecFlushBuffers, avcodec_flush_buffers)                \
  X(avformatOpenInput, avformat_open_input)                    \
  X(avformatCloseInput, avformat_close_input)                  \
  X(avformatFindStreamInfo, avformat_find_stream_info)         \
  X(avFindBestStream, av_find_best_stream)                     \
  X(avReadFrame, av_read_frame)                                \
  X(avSeekFrame, av_seek_frame)                                \
  X(avGuessFrameRate, av_guess_frame_rate)                     \
  X(swsGetCachedContext, sws_getCachedContext)                 \
  X(swsScale, sws_scale)                                       \
  X(swsFreeContext, sws_freeContext)                           \
  X(swrAllocSetOpts2, swr_alloc_set_opts2)                     \
  X(swrInit, swr_init)                                         \
  X(swrGetOutSamples, swr_get_out_samples)                     \
  X(swrConvert, swr_convert)                                   \
  X(swrFree, swr_free)

// The functions the tests' movie writer calls besides those above.
#define VOST_MOVIE_WRITER_FUNCTIONS(X)                             \
  X(avformatAllocOutputContext2, avformat_alloc_output_context2)   \
  X(avformatFreeContext, avformat_free_context)                    \
  X(avformatNewStream, avformat_new_stream)                        \
  X(avformatWriteHeader, avformat_write_header)                    \
  X(avInterleavedWriteFrame, av_interleaved_write_frame)           \
  X(avWriteTrailer, av_write_trailer)                              \
  X(avioOpen, avio_open)                                           \
  X(avioClosep, avio_closep)                                       \
  X(avcodecFindEncoderByName, avcodec_find_encoder_by_name)        \
  X(avcodecParametersFromContext, avcodec_parameters_from_context) \
  X(avcodecSendFrame, avcodec_send_frame)                          \
  X(avcodecReceivePacket, avcodec_receive_packet)                  \
  X(avPacketRescaleTs, av_packet_rescale_ts)                       \
  X(avFrameGetBuffer, av_frame_get_buffer)                         \
  X(avFrameMakeWritable, av_frame_make_writable)                   \
  X(avChannelLayoutDefault, av_channel_layout_default)             \
  X(avChannelLayoutCopy, av_channel_layout_copy)

#define VOST_MOVIE_POINTER(member, name) decltype(&::name) member;
struct MovieLibraries {
  VOST_MOVIE_FUNCTIONS(VOST_MOVIE_POINTER)
};

struct MovieWriterLibraries {
  VOST_MOVIE_WRITER_FUNCTIONS(VOST_MOVIE_POINTER)
};
#undef VOST_MOVIE_POINTER

// The functions, loaded on the first call (the libraries stay loaded); null when a library or one
// of its functions is missing, and then every movie fails to open.
const MovieLibraries* LoadMovieLibraries();
// The writer's own functions, loaded so too; the writer takes the player's as well.
const MovieWriterLibraries* LoadMovieWriterLibraries();

}  // namespace vost::dshow
