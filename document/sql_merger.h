// Merges LC/MS documents of one format version into one output document.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace orvo {

class SQLMergerPrivate;

class SQLMerger : public QObject {
    Q_OBJECT
public:
    explicit SQLMerger(QObject* parent = nullptr);
    ~SQLMerger() override;
    Q_DISABLE_COPY(SQLMerger)

    // Copies the first input to `output` (replacing it) and appends the rows of every further input
    // with their ids shifted past the ids already in the output. True when every input was merged;
    // on false the reason has been logged at ERROR level and the output holds the first input plus
    // whatever was merged before the failure.
    bool mergeDocuments(const QStringList& inputs, const QString& output);

signals:
    // Declared like the exporter's; a merge emits none of them.
    void exportStarted(const QString& msg, unsigned int stepCount);
    void exportAdvanced(unsigned int position);
    void exportFinished();

private:
    std::unique_ptr<SQLMergerPrivate> d;
};

}  // namespace orvo
