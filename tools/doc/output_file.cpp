/*
 * Writes through a hidden temporary file beside the target, gathering text in buffer_ and passing
 * it to the file once it reaches flushSize. Every flushed block is added both to the SHA-1 and to
 * written_, so the hash and offset() cover the same bytes. commit() flushes, closes and renames;
 * without it, the destructor deletes the temporary file.
 */
#include "tools/doc/output_file.h"

#include "tools/doc/sqlite_connection.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace doctool {

namespace {

// 1 MiB; a single write can push the buffer past this by its own length, hence the extra quarter
// reserved in the constructor.
const size_t flushSize = 1 << 20;

// out/run.mzML gives out/.run.mzML.XXXXXX, and run.mzML gives .run.mzML.XXXXXX; mkstemp replaces
// the six X characters, and staying in the target's folder keeps the rename within one file
// system.
std::string temporaryTemplate(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + name + ".XXXXXX";
}

// mkstemp creates the file for its owner only; the finished file gets the usual permissions.
void giveUsualPermissions(int descriptor)
{
    // umask can only be read by setting it, so it is set to 0 and put back; a mask of 022 gives
    // 0644.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, 0666 & ~mask);
}

}  // namespace

OutputFile::OutputFile(const std::string& path) : path_(path)
{
    std::string pattern = temporaryTemplate(path);
    const int descriptor = mkstemp(&pattern[0]);
    if (descriptor < 0)
        throw ToolError(path + ": cannot create the file: " + std::strerror(errno));
    temporaryPath_ = pattern;
    giveUsualPermissions(descriptor);
    file_ = fdopen(descriptor, "wb");
    if (!file_) {
        close(descriptor);
        std::remove(temporaryPath_.c_str());
        throw ToolError(path + ": cannot create the file: " + std::strerror(errno));
    }
    buffer_.reserve(flushSize + (flushSize >> 2));
}

OutputFile::~OutputFile()
{
    if (file_)
        std::fclose(file_);
    if (!committed_)
        std::remove(temporaryPath_.c_str());
}

void OutputFile::fail(const std::string& what) const
{
    throw ToolError(path_ + ": " + what + ": " + std::strerror(errno));
}

void OutputFile::write(std::string_view text)
{
    buffer_.append(text.data(), text.size());
    if (buffer_.size() >= flushSize)
        flush();
}

void OutputFile::flush()
{
    if (buffer_.empty())
        return;
    sha1_.addData(buffer_.data(), static_cast<int>(buffer_.size()));
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
        fail("cannot write");
    written_ += buffer_.size();
    buffer_.clear();
}

std::string OutputFile::sha1Hex()
{
    flush();
    return sha1_.result().toHex().toStdString();
}

void OutputFile::commit()
{
    flush();
    // file_ is cleared before closing, so the destructor never closes it again, even when fclose
    // fails and fail() throws.
    std::FILE* file = file_;
    file_ = nullptr;
    // No fsync: an export can always be run again, and the rename already keeps a failed or
    // interrupted one from replacing the earlier file.
    if (std::fclose(file) != 0)
        fail("cannot write");
    // committed_ is set only after the rename succeeds, so any failure here leaves the destructor
    // to remove the temporary file.
    if (std::rename(temporaryPath_.c_str(), path_.c_str()) != 0)
        fail("cannot replace the file");
    committed_ = true;
}

}  // namespace doctool
