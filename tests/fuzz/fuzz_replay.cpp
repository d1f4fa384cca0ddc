// Runs saved inputs through a fuzz target's entry with the ordinary build:
//
//     fuzz_replay TARGET PATH... [--expect-accepted] [--expect-decoded]
//                 [--max-decoded-mb N]
//
// A PATH is a file or a folder whose files (not its subfolders; names
// starting with a dot and README files are skipped) are run in name order.
// A missing or empty folder passes. With --expect-accepted every input must
// be read, not refused, and save back to its very bytes (drawings, entity
// records and category files): the seeds our own writers made are checked so.
// With --expect-decoded every input must decode a picture through our own
// decoders (platform::NewDecodedPicture), so a seed meant for them reaches them.
// With --max-decoded-mb no input may take more than N MB of decoded pictures
// from the decode budgets (platform/decode_budget.h) on all the roads its
// target takes it, reads again included: what a file of a few kilobytes
// may cost.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_entries.h"
#include "platform/decode_budget.h"
#include "platform/image_files.h"

namespace {

QStringList InputsOf(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return {path};
    QStringList files;
    if (!info.isDir())
        return files;
    const QDir dir(path);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (entry.fileName().startsWith(QLatin1String("README")))
            continue;
        files << entry.filePath();
    }
    return files;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s TARGET PATH... [--expect-accepted]\n", argv[0]);
        return 2;
    }
    fuzzing::FuzzEntry entry = fuzzing::FindFuzzEntry(argv[1]);
    if (!entry)
        entry = fuzzing::FindAppFuzzEntry(argv[1]);
    if (!entry) {
        std::fprintf(stderr, "unknown fuzz target %s\n", argv[1]);
        return 2;
    }
    fuzzing::EnsureFuzzApplication();

    bool expectAccepted = false;
    bool expectDecoded = false;
    long long maxDecodedMb = -1;
    QStringList inputs;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--expect-accepted") == 0)
            expectAccepted = true;
        else if (std::strcmp(argv[i], "--expect-decoded") == 0)
            expectDecoded = true;
        else if (std::strcmp(argv[i], "--max-decoded-mb") == 0 && i + 1 < argc)
            maxDecodedMb = std::atoll(argv[++i]);
        else
            inputs << InputsOf(QString::fromLocal8Bit(argv[i]));
    }

    fuzzing::SetExpectExactRoundTrip(expectAccepted);

    int refused = 0, failed = 0;
    for (const QString& path : inputs) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            ++failed;
            continue;
        }
        const QByteArray bytes = file.readAll();
        // Named before it runs, so a crash shows which input it was.
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(path));
        platform::ResetLargestDecodedPictureBytes();
        platform::ResetDecodeBytesTaken();
        const int answer = entry(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
        if (expectDecoded && platform::LargestDecodedPictureBytes() == 0) {
            std::fprintf(stderr, "  decoded no picture through our own decoders\n");
            ++failed;
        }
        const long long decodedMb = platform::DecodeBytesTaken() >> 20;
        if (maxDecodedMb >= 0 && decodedMb > maxDecodedMb) {
            std::fprintf(stderr, "  decoded %lld MB of pictures, more than %lld MB\n", decodedMb, maxDecodedMb);
            ++failed;
        }
        if (answer != 0) {
            ++refused;
            if (expectAccepted) {
                std::fprintf(stderr, "  refused, but it was written by our own writers\n");
                ++failed;
            }
        }
    }
    std::printf("%s: %lld inputs, %d refused\n", argv[1], static_cast<long long>(inputs.size()), refused);
    return failed == 0 ? 0 : 1;
}
