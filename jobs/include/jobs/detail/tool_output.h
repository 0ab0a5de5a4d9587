// The reading rules of the tool runner: how one read from the pipe becomes a chunk of text, and what a chunk tells.
#pragma once

#include <string>
#include <string_view>

namespace zuvola::detail {

// What a run has learnt from the tool's output so far.
struct ToolOutputState {
  std::string durationText;  // set once, from the first chunk that yields a non-empty duration
  std::string timeText;      // the last accepted text after "time="
  std::string statusText;    // the status of the latest chunk
};

// The chunk that one read gives: every LF becomes CR LF, then every blank followed by CR becomes a single blank
// (ffmpeg ends its progress lines with blanks and a CR), and the text ends at the first zero byte.
std::string ChunkFromRead(std::string_view bytes);

// Takes in one non-empty chunk: the duration while none is known, the time after the first "time=" unless it holds
// "-", and the chunk's status.
void TakeInChunk(ToolOutputState& state, std::string_view chunk);

// The status of one chunk, by the first cue found: the end of ffmpeg's summary, an input/output error, a missing
// file, else normal running.
std::string StatusOfChunk(std::string_view chunk);

}  // namespace zuvola::detail
