/*
 * Reads a whole zstd file into memory by passing the compressed bytes through a streaming
 * decompression context, appending one output chunk at a time. Every failure, from opening the
 * file to corrupt or truncated data, becomes a std::runtime_error whose text begins with the path.
 */
#include "compressed_file.h"

#include <zstd.h>
#include <QFile>
#include <memory>
#include <stdexcept>

namespace testsupport {

QByteArray readZstdFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    const QByteArray compressed = file.readAll();
    const auto fail = [&](const std::string& what) { return std::runtime_error(path.toStdString() + ": " + what); };

    // Streamed, so that frames without a content size in their header decompress as well.
    std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context(ZSTD_createDCtx(), ZSTD_freeDCtx);
    if (!context)
        throw fail("cannot create a zstd context");
    QByteArray content;
    std::string chunk(ZSTD_DStreamOutSize(), '\0');
    ZSTD_inBuffer in{compressed.constData(), std::size_t(compressed.size()), 0};
    // Starting at 1 makes the loop call the decoder at least once, even for an empty file.
    std::size_t pending = 1;  // ZSTD_decompressStream's "more to come" (0 once a frame is complete)
    while (in.pos < in.size || pending != 0) {
        ZSTD_outBuffer out{&chunk[0], chunk.size(), 0};
        pending = ZSTD_decompressStream(context.get(), &out, &in);
        if (ZSTD_isError(pending))
            throw fail(ZSTD_getErrorName(pending));
        content.append(chunk.data(), int(out.pos));
        // When no input is left, nothing came out and a frame is still open, the data ends
        // mid-frame; without this check the loop would repeat forever without progress.
        if (in.pos == in.size && out.pos == 0 && pending != 0)
            throw fail("truncated zstd data");
    }
    return content;
}

}  // namespace testsupport
