#include "plugins/jsglue/api.h"

// Resource trees and files, databases, tables and ways for scripts.
namespace lyr::jsglue
{

void exposeResourceTree(Context*) {}
void exposeResourceFile(Context*) {}
void exposeDatabase(Context*) {}
void exposeTable(Context*) {}
void exposeWay(Context*) {}

} // namespace lyr::jsglue
