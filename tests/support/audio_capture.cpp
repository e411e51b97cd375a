/*
 * Points openal-soft at a WAV file in a temporary folder, through a config file and environment
 * variables, and measures the sound by reading that file back. mark() stores how many bytes of
 * sample data exist so far; readSinceMark() reads the file afresh and decodes what follows, and
 * the peak, RMS and frame counts are all worked out from its result. toneWav() goes the other way
 * and builds WAV bytes in memory.
 */
#include "tests/support/audio_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::uint32_t le32(const std::string& b, size_t at)
{
    // Plain char may be signed: without the step through unsigned char, a byte of 0xFF would widen
    // to 0xFFFFFFFF and flood the higher bytes.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at]))
           | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8
           | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16
           | static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

unsigned le16(const std::string& b, size_t at)
{
    return static_cast<unsigned>(static_cast<unsigned char>(b[at]))
           | static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 8;
}

void append16(std::string& out, unsigned v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void append32(std::string& out, std::uint32_t v)
{
    // Low half first, as RIFF is little-endian: 0x12345678 is stored as 78 56 34 12.
    append16(out, v & 0xFFFF);
    append16(out, v >> 16);
}

// Where the sample data of a WAV starts, and its layout. The writer puts a
// placeholder in the data size until the device closes, so the size field
// is not trusted: the data runs to the end of the file.
struct SLayout {
    size_t dataOffset = 0;
    unsigned channels = 0;
    unsigned bits = 0;
    bool ok = false;
};

SLayout parseHeader(const std::string& bytes)
{
    SLayout layout;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return layout;
    size_t at = 12;
    unsigned format = 0;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = le32(bytes, at + 4);
        if (id == "fmt " && at + 8 + 16 <= bytes.size()) {
            format = le16(bytes, at + 8);
            layout.channels = le16(bytes, at + 10);
            layout.bits = le16(bytes, at + 22);
            // The sub-format sits 24 bytes into the chunk body and is 2 bytes long, hence the
            // check for 26 bytes before reading it.
            if (format == 0xFFFE && size >= 40 && at + 8 + 26 <= bytes.size())
                format = le16(bytes, at + 8 + 24);  // sub-format of the extensible header
        } else if (id == "data") {
            layout.dataOffset = at + 8;
            // A data chunk met before any format chunk leaves format at 0, so ok stays false.
            layout.ok = format == 1 && layout.bits == 16 && layout.channels > 0;
            return layout;
        }
        // Chunks are padded to an even length: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return layout;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

struct CAudioCapture::SSamples {
    std::vector<double> values;
    // Starts at 1 so that framesSinceMark() can divide even when no audio was found.
    unsigned channels = 1;
};

CAudioCapture::CAudioCapture() : m_iMarkBytes(0)
{
    std::string pattern = (fs::temp_directory_path() / "vorbix-audio-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern holds the real folder name afterwards.
    if (!mkdtemp(pattern.data())) {
        ADD_FAILURE() << "mkdtemp failed";
        return;
    }
    m_Dir = pattern;
    m_Path = m_Dir + "/out.wav";
    const std::string conf = m_Dir + "/alsoft.conf";
    std::ofstream out(conf);
    out << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\ndither=false\n"
        << "[wave]\nfile=" << m_Path << "\n";
    // Closed before the variables are set, so that the settings are fully on disk when OpenAL
    // reads them.
    out.close();
    // The last argument 1 replaces a value already set, such as the null driver that the test
    // environment puts in place.
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
}

CAudioCapture::~CAudioCapture()
{
    std::error_code ec;
    // The path is empty when mkdtemp failed. The error_code overload keeps a failed removal from
    // throwing out of the destructor.
    if (!m_Dir.empty())
        fs::remove_all(m_Dir, ec);
}

void CAudioCapture::mark()
{
    const std::string bytes = readAll(m_Path);
    const SLayout layout = parseHeader(bytes);
    // With no usable header yet the mark is 0, and later measures then start at the first sample.
    m_iMarkBytes = layout.ok ? static_cast<long>(bytes.size() - layout.dataOffset) : 0;
}

void CAudioCapture::wait(int ms) const
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

CAudioCapture::SSamples CAudioCapture::readSinceMark() const
{
    SSamples samples;
    const std::string bytes = readAll(m_Path);
    const SLayout layout = parseHeader(bytes);
    if (!layout.ok) {
        ADD_FAILURE() << "no 16-bit PCM audio in " << m_Path << " (is OpenAL using the wave writer?)";
        return samples;
    }
    samples.channels = layout.channels;
    const size_t frameBytes = 2 * layout.channels;
    size_t from = layout.dataOffset + static_cast<size_t>(m_iMarkBytes);
    // Steps back to a whole frame, so that the first value belongs to the first channel: in stereo
    // a frame is 4 bytes, and a mark of 4098 becomes 4096.
    from -= (from - layout.dataOffset) % frameBytes;
    // The writer may still be running, so a partly written last frame is cut off.
    size_t to = bytes.size() - (bytes.size() - layout.dataOffset) % frameBytes;
    for (size_t at = from; at + 2 <= to; at += 2) {
        // The int16 cast restores the sign: 0xFFFF becomes -1, not 65535. Dividing by 32768 gives
        // values from -1 up to just below 1.
        const int v = static_cast<std::int16_t>(le16(bytes, at));
        samples.values.push_back(v / 32768.0);
    }
    return samples;
}

double CAudioCapture::peakSinceMark() const
{
    double peak = 0.0;
    for (const double v : readSinceMark().values)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

double CAudioCapture::rmsSinceMark() const
{
    const SSamples s = readSinceMark();
    if (s.values.empty())
        return 0.0;
    double sum = 0.0;
    for (const double v : s.values)
        sum += v * v;
    return std::sqrt(sum / static_cast<double>(s.values.size()));
}

long CAudioCapture::framesSinceMark() const
{
    const SSamples s = readSinceMark();
    return static_cast<long>(s.values.size() / s.channels);
}

void useNullAudio()
{
    setenv("ALSOFT_DRIVERS", "null", 1);
}

std::string toneWav(double hz, double seconds, double amplitude, int rate)
{
    const int count = static_cast<int>(seconds * rate);
    std::string out = "RIFF";
    // The RIFF size leaves out its own 8 header bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36. One second at 22050 Hz gives 36 + 44100 = 44136.
    append32(out, 36 + 2 * count);
    out += "WAVEfmt ";
    append32(out, 16);
    append16(out, 1);
    append16(out, 1);
    append32(out, rate);
    append32(out, 2 * rate);
    append16(out, 2);
    append16(out, 16);
    out += "data";
    append32(out, 2 * count);
    for (int i = 0; i < count; ++i) {
        const double v = amplitude * std::sin(2.0 * 3.14159265358979323846 * hz * i / rate);
        // Negative samples are stored as two's complement: at amplitude 0.5 the trough rounds to
        // -16384, which the mask turns into 0xC000.
        append16(out, static_cast<unsigned>(static_cast<int>(std::lround(v * 32767.0))) & 0xFFFF);
    }
    return out;
}
