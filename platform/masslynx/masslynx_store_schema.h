// Tables of the MassLynx substitute store, shared by the library that reads it and the writer that
// makes it. docs/internals/masslynx-store.md explains every column.
#pragma once

namespace masslynx {

// store_info.value under key 'format'.
constexpr const char* storeFormatName = "ventrel-masslynx";
// store_info.value under key 'version'; a store of another version is refused.
constexpr int storeFormatVersion = 1;
// Separator of scan-item values and names when the store does not name one.
constexpr char defaultItemDelimiter = ',';

// The statements that create an empty store.
const char* storeSchemaSql();

}  // namespace masslynx
