// Small readers of the studio's own back end and its neighbours: a page of
// Giphy stickers, the launch window's banner list and the notice list. One
// input feeds all three.

#include "fuzz-support.h"

#include "../../velto-ui/frontend-api/VTONoticeList.h"
#include "../../velto-ui/giphy/GiphyStickerReply.h"
#include "../../velto-ui/widzardView/VTOLaunchBannerList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	vto::fuzz::quiet();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

	ResponData page;
	if (parseGiphyStickerList(bytes, page)) {
		for (const GiphyData &sticker : page.data)
			(void)GiphyData::fromJson(sticker.toJson());
	} else if (!page.data.isEmpty()) {
		__builtin_trap();
	}

	for (const char *country : {"KR", "US", ""}) {
		const QList<VTOLaunchBanner> banners = parseLaunchBannerList(bytes, QString::fromLatin1(country));
		if (banners.size() > k_launch_banner_max)
			__builtin_trap();
		for (const VTOLaunchBanner &banner : banners)
			if (banner.imageUrl.isEmpty())
				__builtin_trap();
	}
	const QMap<int, QVariantMap> notices = parseNoticeList(bytes);
	for (auto it = notices.cbegin(); it != notices.cend(); ++it)
		if (it.value().value(QStringLiteral("noticeSeq")).toInt() != it.key())
			__builtin_trap();
	return 0;
}
