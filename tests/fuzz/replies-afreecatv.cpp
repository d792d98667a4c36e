// AfreecaTV's pages and replies: the dashboard, the main page's key and
// password, the category script and its paths, and the channel's user,
// each read from the same bytes.
#include "fuzz-support.h"

#include "VTOPlatformApi/afreecatv/afreecatv-replies.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	vto::fuzz::quiet();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
	const QString text = QString::fromUtf8(body);

	AfreecaTVBroadcastInfo info;
	QString error;
	(void)afreecatv_replies::readDashboard(body, info, false, error);

	QString key;
	QString password;
	afreecatv_replies::readStreamKeyAndPassword(text, key, password);

	const std::vector<AfreecaTVCategory> tree = afreecatv_replies::readCategoryScript(text);
	if (!tree.empty()) {
		// The deepest first branch's number, and one no node has.
		const AfreecaTVCategory *node = &tree.front();
		while (!node->children.empty())
			node = &node->children.front();
		QStringList path;
		(void)afreecatv_replies::findCategoryPath(node->cateNo, path, tree);
		QStringList none;
		(void)afreecatv_replies::findCategoryPath(QStringLiteral("\x01none"), none, tree);
	}

	afreecatv_replies::ChannelUser user;
	(void)afreecatv_replies::readChannelUser(body, user);
	(void)afreecatv_replies::readUserNick(body);
	return 0;
}
