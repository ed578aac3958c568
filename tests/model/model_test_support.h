// Helpers of the model tests: a scan of a type the model does not know, and the text of the Abort an
// operation raises.
#pragma once

#include "model/exceptions.h"
#include "model/scan.h"

#include <functional>
#include <string>

namespace modeltest {

// A scan of a type the model does not know.
class ForeignScan : public nolda::ScanBase {
public:
    nolda::ScanBase* parent() const override { return nullptr; }
    const nolda::MSMSScanList& children() const override { return children_; }
    nolda::MSMSScanList& children() override { return children_; }
    void setParent(nolda::ScanBase*) override {}
    void addChild(nolda::MSMSScan* child) override { children_.emplace_back(child); }

private:
    nolda::MSMSScanList children_;
};

// What `f` aborts with, or "no abort".
inline std::string abortText(const std::function<void()>& f)
{
    try {
        f();
    } catch (const nolda::Abort& e) {
        return e.what();
    }
    return "no abort";
}

}  // namespace modeltest
