// The library is built twice from the same sources: for the main program with Hungarian
// messages and the full interface, and with ZENO_XMLDOC_UPDATER for the updater with English
// messages and without FindNodeDeep and FullPath. Each build has its own inline namespace, so the
// two can never be mixed up at link time, while callers simply write zeno::xml::TXmlDocument.
#pragma once

#ifdef ZENO_XMLDOC_UPDATER
#define ZENO_XMLDOC_BEGIN \
    namespace zeno::xml { \
    inline namespace updater_build {
#else
#define ZENO_XMLDOC_BEGIN \
    namespace zeno::xml { \
    inline namespace main_build {
#endif
#define ZENO_XMLDOC_END \
    }                   \
    }
