// The files a batch writes: the name an output takes, the temporary file a converter writes in its place, and the
// outputs that this run of the program has written. A converter is never given the output's own path to write, so
// an ended or failed job leaves whatever was there before, and a batch never writes over a file that the user made.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "jobs/batch_results.h"

namespace zuvola {

// The output paths that the items of one batch have taken so far, as its builder prepares them in list order.
using BatchOutputNames = std::set<std::string>;

// The path the output of a job takes: outputPath itself when it is free, else the first of "<name> (2)<ext>",
// "<name> (3)<ext>", ... that is. A path is free when an earlier item of the same batch has not taken it
// (takenInBatch), and nothing is there or the file there is one this run wrote (a second batch over the same items
// writes again over its own results). So two items of one batch never write one file, and a batch never writes
// over a file that the user made.
// A name that leads to a taken name by another way (a link, "..") counts as taken too.
std::string FreeOutputPath(const std::string& outputPath, const BatchOutputNames& takenInBatch = {});

// Takes for a batch the sources of every row of its list, as they are named and by their canonical paths, before
// any output is chosen: a file that a row compresses is never another row's output.
void TakeSourcesOfList(const std::vector<std::string>& sourcePaths, BatchOutputNames& batchNames);

// What a job's result may replace at outputPath, asked as the batch chooses that name: the file there when it is an
// output this run wrote and nobody has changed since (FreeOutputPath lets a batch write again over its own result),
// else nothing (a stamp that does not exist).
FileStamp ReplaceableOutput(const std::string& outputPath);

// Notes that this run has just written the file at path, as it now is. A file changed or replaced after that counts
// as the user's again.
void RecordWrittenOutput(const std::string& path);

// Makes the file that a converter writes in place of outputPath: a new empty file beside it under a short hidden
// random name, ".zv-<8 hex digits><ext>", that keeps the output's extension (the converters choose the format they
// write from it) and stays short however long the output's name is. The job holds a lock on it (flock) from before
// it has its name until it is finished, so that the sweep of any run (RemoveStaleTemporaryOutputs) leaves it alone.
// It counts as unfinished until FinishTemporaryOutput, so that RemoveUnfinishedOutputs removes it. The file system
// is reached outside the records' lock. Returns its path, or "" when no file can be made there (the folder is
// missing or may not be written, and then no converter could write the output either) or the program is closing.
std::string MakeTemporaryOutput(const std::string& outputPath);

// Ends a job's temporary file and returns where its result now is, or "". When the job ended well the file takes
// outputPath: over what is there only when that is still the file replaces describes (ReplaceableOutput, asked as
// the batch chose the name); else only while nothing has the name, and when something took it meanwhile, the first
// free one of "<name> (2)<ext>", "<name> (3)<ext>", ... A file that is there is never replaced otherwise, whoever
// made it. When the job did not end well, or no name could be had, the file is removed, together with the numbered
// files "<name>-<n><ext>" that a converter writes beside it for a picture of several frames.
std::string FinishTemporaryOutput(const std::string& temporaryPath, const std::string& outputPath,
                                  const FileStamp& replaces, bool endedWell);

// Removes from folder the temporary files of this program's pattern (".zv-<8 hex digits>...", with the numbered
// files beside them) that no job of any run holds: what a run that was killed, or that lost its display, left there.
// Only this user's regular files whose lock can be had are removed. A batch calls it for each folder it writes into
// before its first job.
void RemoveStaleTemporaryOutputs(const std::string& folder);

// Removes every temporary file that is not finished yet, with its numbered files. Used when the program ends its
// converters, after they have ended: on closing, the program ends before the workers could finish their jobs. With
// forGood set the program is closing, and no temporary file is made after this.
void RemoveUnfinishedOutputs(bool forGood = false);

}  // namespace zuvola
