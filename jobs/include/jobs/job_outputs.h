// The files a batch writes: the name an output takes, the temporary file a converter writes in its place, and the
// outputs that this run of the program has written. A converter is never given the output's own path to write, so
// an ended or failed job leaves whatever was there before, and a batch never writes over a file that the user made.
#pragma once

#include <set>
#include <string>

namespace zuvola {

// The output paths that the items of one batch have taken so far, as its builder prepares them in list order.
using BatchOutputNames = std::set<std::string>;

// The path the output of a job takes: outputPath itself when it is free, else the first of "<name> (2)<ext>",
// "<name> (3)<ext>", ... that is. A path is free when an earlier item of the same batch has not taken it
// (takenInBatch), and nothing is there or the file there is one this run wrote (a second batch over the same items
// writes again over its own results). So two items of one batch never write one file, and a batch never writes
// over a file that the user made.
std::string FreeOutputPath(const std::string& outputPath, const BatchOutputNames& takenInBatch = {});

// Notes that this run has just written the file at path, as it now is. A file changed or replaced after that counts
// as the user's again.
void RecordWrittenOutput(const std::string& path);

// Makes the file that a converter writes in place of outputPath: a new empty file beside it under a short hidden
// random name, ".zv-<8 hex digits><ext>", that keeps the output's extension (the converters choose the format they
// write from it) and stays short however long the output's name is. It counts as unfinished until
// FinishTemporaryOutput, so that RemoveUnfinishedOutputs removes it. Returns its path, or "" when no file can be
// made there (the folder is missing or may not be written, and then no converter could write the output either) or
// the program is closing.
std::string MakeTemporaryOutput(const std::string& outputPath);

// Ends a job's temporary file. When the job ended well the file is renamed onto outputPath and true is returned;
// otherwise, or when the rename fails, the file is removed, together with the numbered files "<name>-<n><ext>" that
// a converter writes beside it for a picture of several frames, and whatever was at outputPath stays as it was.
bool FinishTemporaryOutput(const std::string& temporaryPath, const std::string& outputPath, bool endedWell);

// Removes every temporary file that is not finished yet, with its numbered files. Used when the program ends its
// converters, after they have ended: on closing, the program ends before the workers could finish their jobs. With
// forGood set the program is closing, and no temporary file is made after this.
void RemoveUnfinishedOutputs(bool forGood = false);

}  // namespace zuvola
