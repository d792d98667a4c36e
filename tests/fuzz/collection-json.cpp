// The quick reader of collection files against libobs' own: whatever text
// the quick one takes, libobs takes too and makes the same data of it.
#include "collection-json.hpp"

#include <obs.hpp>
#include <util/base.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	// libobs logs every text it refuses.
	base_set_log_handler([](int, const char *, va_list, void *) {}, nullptr);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
	const std::string text(reinterpret_cast<const char *>(bytes), size);
	(void)collection_json_is_bounded(text);
	OBSDataAutoRelease quick = collection_json_to_data(text);
	if (!quick)
		return 0;
	// Taken text holds no NUL, so libobs sees all of it.
	if (text.find('\0') != std::string::npos)
		std::abort();
	OBSDataAutoRelease libobs = obs_data_create_from_json(text.c_str());
	if (!libobs || std::strcmp(obs_data_get_json(quick), obs_data_get_json(libobs)) != 0)
		std::abort();
	return 0;
}
