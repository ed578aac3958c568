// The queries of docs/document.md's "Common questions" run on a document of every input kind: none
// fails, each answers for some kind, and the mobility query answers exactly for the kinds with
// mobility.
#include "doc_fixtures.h"

#include <gtest/gtest.h>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>
#include <stdexcept>

namespace {

QStringList commonQuestionQueries()
{
    const QString page = testsupport::readTextFile(testsupport::sourceDir() + "/docs/document.md");
    const int start = page.indexOf("\n## Common questions\n");
    const int end = page.indexOf("\n## ", start + 1);
    const QString section = page.mid(start, end < 0 ? -1 : end - start);
    QStringList queries;
    // The lazy match with DotMatchesEverythingOption lets one query span several lines and stop at
    // its own closing fence.
    auto blocks =
        QRegularExpression("```sql\n(.*?)```", QRegularExpression::DotMatchesEverythingOption).globalMatch(section);
    while (blocks.hasNext())
        queries << blocks.next().captured(1);
    return queries;
}

TEST(DocumentQueries, CommonQuestionsAnswerOnEveryKindOfDocument)
{
    const QStringList queries = commonQuestionQueries();
    // At least 7 queries must be found, so a page change that breaks the parsing fails here
    // instead of passing with fewer checks.
    ASSERT_GE(queries.size(), 7);
    std::map<int, int> answeringKinds;
    for (const doctest::DocumentKind& kind : doctest::documentKinds()) {
        SCOPED_TRACE(kind.name);
        QTemporaryDir folder;
        const QString document = kind.make(folder.path());
        for (int i = 0; i < queries.size(); ++i) {
            QStringList rows;
            // A query that throws is recorded as a failure, and its rows stay empty, so it counts
            // as no answer.
            try {
                rows = testsupport::queryRows(document, queries[i]);
            } catch (const std::exception& error) {
                ADD_FAILURE() << error.what();
            }
            answeringKinds[i] += rows.isEmpty() ? 0 : 1;
            // A query naming inverse_k0 must return rows exactly when the kind is marked
            // hasMobility.
            if (queries[i].contains("inverse_k0"))
                EXPECT_EQ(!rows.isEmpty(), kind.hasMobility) << queries[i].toStdString();
        }
    }
    // Every query must return rows for at least one kind of document.
    for (int i = 0; i < queries.size(); ++i)
        EXPECT_GT(answeringKinds[i], 0) << "no kind of document answers:\n" << queries[i].toStdString();
}

}  // namespace
