// What every system shares of the regular-file reads: reading the whole
// content of a file opened by openRegularFile.

#include "platform/regular_file.h"

const char* const NOT_A_REGULAR_FILE = "not a regular file";

bool readRegularFile(const std::string& path, std::string& bytes, std::string& error, size_t maxBytes)
{
    std::FILE* file = openRegularFile(path, error);
    if (!file)
        return false;
    std::string data;
    char chunk[65536];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof(chunk), file);
        if (data.size() + n > maxBytes) {
            error = "larger than " + std::to_string(maxBytes) + " bytes";
            ok = false;
            break;
        }
        data.append(chunk, n);
        if (n < sizeof(chunk)) {
            if (std::ferror(file)) {
                error = "read error";
                ok = false;
            }
            break;
        }
    }
    std::fclose(file);
    if (ok)
        bytes.swap(data);
    return ok;
}
