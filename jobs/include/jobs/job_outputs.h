// The files a batch writes: the name an output takes, the temporary file a converter writes in its place, and the
// outputs that this run of the program has written. A converter is never given the output's own path to write, so
// an ended or failed job leaves whatever was there before, and a batch never writes over a file that the user made.
#pragma once

#include <string>

namespace zuvola {

// The path the output of a job takes: outputPath itself when nothing is there, or when the file there is one this
// run wrote (a second batch over the same items writes again over its own result). Otherwise the first of
// "<name> (2)<ext>", "<name> (3)<ext>", ... that is free in the same sense.
std::string FreeOutputPath(const std::string& outputPath);

// Notes that this run has just written the file at path, as it now is. A file changed or replaced after that counts
// as the user's again.
void RecordWrittenOutput(const std::string& path);

// A name beside outputPath for the converter to write: "<name>.part-<16 hex digits><ext>", keeping the output's
// extension, from which the converters choose the format they write. No file of that name exists when it is chosen.
std::string TemporaryOutputPath(const std::string& outputPath);

// Marks a temporary file as being written by a job: RemoveUnfinishedOutputs removes it until the job finishes it.
void BeginTemporaryOutput(const std::string& temporaryPath);

// Ends a job's temporary file. When the job ended well the file is renamed onto outputPath and true is returned;
// otherwise, or when the rename fails, the file is removed and whatever was at outputPath stays as it was.
bool FinishTemporaryOutput(const std::string& temporaryPath, const std::string& outputPath, bool endedWell);

// Removes every temporary file that a job is still writing. Used when the program ends its converters on closing,
// after they have ended, as the program then ends before the workers could finish their jobs.
void RemoveUnfinishedOutputs();

}  // namespace zuvola
