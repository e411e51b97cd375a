#ifndef VORBIX_TESTS_SUPPORT_TEMP_DIR_H
#define VORBIX_TESTS_SUPPORT_TEMP_DIR_H

#include <string>

// A fresh directory under the system's temporary folder, made the working
// directory for the test's life and removed afterwards. withGameData links
// the game directory's texs/ and sounds/ into it, and makes a levels/ folder
// of its own holding links to the shipped levels.
class CTempDir {
public:
    explicit CTempDir(bool withGameData = false);
    ~CTempDir();
    const std::string& path() const { return m_Path; }
    // Writes a file (relative to the directory).
    void write(const std::string& name, const std::string& content) const;
    std::string read(const std::string& name) const;

private:
    std::string m_Path;
    bool m_bInherited = false;  // a death test child's view of its parent's folder
    std::string m_OldCwd;
};

#endif
