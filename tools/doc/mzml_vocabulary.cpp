/*
 * Maps document texts onto PSI-MS terms by a linear, exact and case-sensitive search of small
 * tables. When nothing matches, it falls back to a general parent term. hasOwnTerm tells the
 * activation fallback apart by its accession text.
 */
#include "tools/doc/mzml_vocabulary.h"

#include <cstring>

namespace doctool {

namespace {

const CvTerm dissociationMethod{"MS:1000044", "dissociation method"};

struct NamedTerm {
    const char* text;
    CvTerm term;
};

const NamedTerm activations[] = {
    {"CID", {"MS:1000133", "collision-induced dissociation"}},
    {"MPD", {"MS:1000435", "photodissociation"}},
    {"ECD", {"MS:1000250", "electron capture dissociation"}},
    {"PQD", {"MS:1000599", "pulsed q dissociation"}},
    {"ETD", {"MS:1000598", "electron transfer dissociation"}},
    {"HCD", {"MS:1000422", "beam-type collision-induced dissociation"}},
    {"SA", {"MS:1002679", "supplemental collision-induced dissociation"}},
};

// Matched on the device text's first word, the vendor.
const NamedTerm vendors[] = {
    {"Waters", {"MS:1000126", "Waters instrument model"}},
    {"Thermo", {"MS:1000483", "Thermo Fisher Scientific instrument model"}},
    {"Agilent", {"MS:1000490", "Agilent instrument model"}},
    {"ABSciex", {"MS:1000121", "SCIEX instrument model"}},
    {"Bruker", {"MS:1000122", "Bruker Daltonics instrument model"}},
    {"Shimadzu", {"MS:1000124", "Shimadzu instrument model"}},
};

}  // namespace

CvTerm activationTerm(const std::string& activation)
{
    // "cid" in lower case or "PTR" matches no entry and gets the general dissociation method.
    for (const NamedTerm& entry : activations)
        if (activation == entry.text)
            return entry.term;
    return dissociationMethod;
}

bool hasOwnTerm(const CvTerm& term)
{
    // Compares the accession text rather than pointers, so any term carrying the same accession as
    // the fallback counts as the fallback.
    return std::strcmp(term.accession, dissociationMethod.accession) != 0;
}

CvTerm instrumentModelTerm(const std::string& device)
{
    // The vendor is the text before the first space or hyphen: "Thermo-LTQ" gives "Thermo". With
    // neither separator, find returns npos and the whole device text is used. An empty device
    // gives an empty vendor, which falls back.
    const std::string vendor = device.substr(0, device.find_first_of(" -"));
    for (const NamedTerm& entry : vendors)
        if (vendor == entry.text)
            return entry.term;
    // The general term, used for any vendor missing from the table.
    return CvTerm{"MS:1000031", "instrument model"};
}

}  // namespace doctool
