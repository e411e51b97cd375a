#ifndef VORBIX_PLATFORM_FILE_SYNC_H
#define VORBIX_PLATFORM_FILE_SYNC_H

// Files that must survive a crash or a power cut: the save file, the replay,
// the levels written by the editor.

#include <string>

// Replaces `target` with `bytes` in one step. The bytes go to a temporary
// file beside the target whose name is unique to this process and created
// exclusively (so another file of that name is never taken over), are
// flushed to the disk, get the permissions of the file they replace, and the
// temporary is renamed over the target; the directory is flushed after the
// rename. On failure the target is untouched, the temporary (if it was
// created) is removed, and `error` holds the system's reason.
bool replaceFileAtomically(const std::string& target, const std::string& bytes, std::string& error);

// Copies `source` (a regular file only; links are followed) over `target`
// as replaceFileAtomically does, giving the copy the permissions of the
// source, whatever `target` had: a private file's copy stays private. A link
// at `target` is replaced, never written through.
bool copyFileAtomically(const std::string& source, const std::string& target, std::string& error);

// Removes the temporaries that replaceFileAtomically() left for `target`
// when a process was killed half-way. Only names of that exact form are
// touched, and only those of processes that no longer run. Returns how many
// were removed.
int removeStaleTemporaries(const std::string& target);

// True for a regular file (not a folder, FIFO, device or socket); links are
// followed.
bool isRegularFile(const std::string& path);

// The text of the last system error of this thread (errno).
std::string lastSystemError();

#endif
