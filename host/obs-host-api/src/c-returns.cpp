#include "c-returns.h"

#include <util/bmem.h>

#include <cstring>

namespace vto::hostapi {

char *toBString(const QString &text)
{
	if (text.isNull())
		return nullptr;
	const QByteArray utf8 = text.toUtf8();
	return bstrdup_n(utf8.constData(), size_t(utf8.size()));
}

char **toBStringList(const QStringList &texts)
{
	std::vector<QByteArray> utf8;
	utf8.reserve(size_t(texts.size()));
	size_t textBytes = 0;
	for (const QString &text : texts) {
		utf8.push_back(text.toUtf8());
		textBytes += size_t(utf8.back().size()) + 1;
	}

	const size_t pointerBytes = (utf8.size() + 1) * sizeof(char *);
	auto *block = static_cast<char **>(bmalloc(pointerBytes + textBytes));
	char *cursor = reinterpret_cast<char *>(block) + pointerBytes;
	for (size_t i = 0; i < utf8.size(); ++i) {
		const size_t size = size_t(utf8[i].size());
		std::memcpy(cursor, utf8[i].constData(), size);
		cursor[size] = '\0';
		block[i] = cursor;
		cursor += size + 1;
	}
	block[utf8.size()] = nullptr;
	return block;
}

void appendSourceRefs(obs_frontend_source_list *list, const std::vector<obs_source_t *> &sources)
{
	for (obs_source_t *source : sources) {
		// A source being destroyed yields no reference; leave it out.
		if (obs_source_t *ref = sourceRef(source))
			da_push_back(list->sources, &ref);
	}
}

obs_source_t *sourceRef(obs_source_t *source)
{
	return source ? obs_source_get_ref(source) : nullptr;
}

} // namespace vto::hostapi
