// Every fuzz target replays its seed corpus (fuzz/corpus/<name>/): the inputs the fuzzers start from and
// those that once showed a fault. Each input must run to its end without a crash, a sanitizer report
// (in the sanitizer build) or an escaping exception.
#include "fuzz/fuzz_target.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <set>
#include <string>

namespace {

QDir corpusRoot()
{
    return QDir(QStringLiteral(VENTREL_SOURCE_DIR "/fuzz/corpus"));
}

TEST(FuzzReplay, EveryTargetHasACorpusAndEveryCorpusATarget)
{
    std::set<std::string> targets;
    for (const FuzzTarget& target : fuzzTargets())
        targets.insert(target.name);
    std::set<std::string> corpora;
    for (const QString& name : corpusRoot().entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        corpora.insert(name.toStdString());
    EXPECT_FALSE(targets.empty());
    EXPECT_EQ(targets, corpora);
}

TEST(FuzzReplay, EverySeedRunsToItsEnd)
{
    for (const FuzzTarget& target : fuzzTargets()) {
        const QDir corpus(corpusRoot().filePath(QString::fromLatin1(target.name)));
        const QStringList seeds = corpus.entryList(QDir::Files, QDir::Name);
        EXPECT_FALSE(seeds.isEmpty()) << target.name << " has no seed";
        for (const QString& seed : seeds) {
            QFile file(corpus.filePath(seed));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QByteArray bytes = file.readAll();
            // Named before it runs, so that a crash says which input caused it.
            std::fprintf(stderr, "replaying %s/%s\n", target.name, qPrintable(seed));
            EXPECT_EQ(target.entry(reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size()), 0);
        }
    }
}

}  // namespace
