#include "document/deferred_document.h"

#include "diag/interrupt_cleanup.h"
#include "diag/log.h"
#include "document/document_database.h"
#include "document/output_target.h"
#include "document/replacement_guard.h"

#include <QFile>

namespace orvo {
namespace {

QString journalOf(const QString& document)
{
    return document + QStringLiteral("-journal");
}

}  // namespace

DeferredDocument::~DeferredDocument()
{
    discard();
}

bool DeferredDocument::begin(const QString& path)
{
    discard();
    shownName_ = path;
    if (!working_.create(resolveOutputTarget(path))) {
        log(kelt::log::ERROR,
            QStringLiteral("Couldn't open database file %1. Error: %2").arg(path, working_.errorText()));
        return false;
    }
    // The appends of later steps keep their rollback journal beside the working document.
    journalCleanupSlot_ = interrupt_cleanup::add(journalOf(working_.path()));
    return true;
}

bool DeferredDocument::publish()
{
    // The first step replaced the reserved empty file by the document it wrote (renamed over it).
    bool published = false;
    if (!working_.adoptFileAtPath())
        log(kelt::log::ERROR, QStringLiteral("Couldn't put the new document in place of %1. Error: '%2' is missing")
                                  .arg(shownName_, working_.path()));
    else
        published = publishDocument(working_, shownName_, DocumentDatabase::busyTimeoutMs);
    discard();
    return published;
}

void DeferredDocument::discard()
{
    if (working_.isActive()) {
        const QString journal = journalOf(working_.path());
        working_.adoptFileAtPath();
        working_.discard();
        QFile::remove(journal);
    }
    interrupt_cleanup::release(journalCleanupSlot_);
    journalCleanupSlot_ = -1;
}

}  // namespace orvo
