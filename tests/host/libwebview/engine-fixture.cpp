// Engine files the library must refuse. Built twice: with
// VTO_FIXTURE_WITH_TABLE it hands a table of a version from the future,
// without it no table at all.

#ifdef VTO_FIXTURE_WITH_TABLE
namespace {
// Only the version is read from a table that is refused.
struct FutureTable {
	int version;
};
const FutureTable g_future_table{1000};
} // namespace

extern "C" const void *vto_webview_engine()
{
	return &g_future_table;
}
#else
extern "C" int vto_webview_fixture_without_table()
{
	return 0;
}
#endif
