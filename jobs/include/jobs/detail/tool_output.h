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
  // The bytes of the reads so far after their last line end (CR or LF): a line that a read's end cut apart. They are
  // searched again together with the next read, so that a cue split across two reads is still found.
  std::string unfinishedLine;
};

// The chunk that one read gives: every LF becomes CR LF, then every blank followed by CR becomes a single blank
// (ffmpeg ends its progress lines with blanks and a CR), and the text ends at the first zero byte.
std::string ChunkFromRead(std::string_view bytes);

// Takes in one non-empty chunk: the duration while none is known, the time after the first "time=" when it is a
// clock HH:MM:SS, and the chunk's status. When lineGoesOn is true the chunk's last line continues in the next read, so a time
// value that the chunk's end cuts short is not taken: the next search sees it whole.
void TakeInChunk(ToolOutputState& state, std::string_view chunk, bool lineGoesOn = false);

// Takes in the bytes of one read and returns its chunk. An empty chunk changes nothing. Otherwise the cues are searched
// in the chunk joined to the unfinished line that the reads before it left, and the read's own unfinished line is kept
// for the next one. A read holding a zero byte drops its rest, so nothing of it is kept.
std::string TakeInRead(ToolOutputState& state, std::string_view bytes);

// The status of one chunk, by the first cue found: the end of ffmpeg's summary ("global headers:" and a size in kB
// or KiB), an input/output error, a missing file, else normal running.
std::string StatusOfChunk(std::string_view chunk);

}  // namespace zuvola::detail
