#include "afreecatv-replies.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QRegularExpression>
#include <QVariant>

namespace {

// The statement that opens where opening first matches and ends at the first
// end after it; empty when it does not end. What a lazy "opening[\s\S]*end"
// finds, in one pass: that pattern tries every start again and scans the
// rest of the page from each, which a hostile page of openings without an
// end turns into minutes.
QString afr_statement(const QString &html, const QRegularExpression &opening, QLatin1String end)
{
	const QRegularExpressionMatch match = opening.match(html);
	if (!match.hasMatch())
		return {};
	const qsizetype at = html.indexOf(end, match.capturedEnd(0));
	if (at < 0)
		return {};
	return html.mid(match.capturedStart(0), at + end.size() - match.capturedStart(0));
}

} // namespace

namespace afreecatv_replies {

int resultOf(const QJsonObject &object)
{
	return object.value(QStringLiteral("result")).toVariant().toInt();
}

bool readDashboard(const QByteArray &body, AfreecaTVBroadcastInfo &info, bool keepTitle, QString &error)
{
	const QJsonDocument doc = QJsonDocument::fromJson(body);
	const QJsonObject object = doc.object();
	const QJsonObject data = object.value(QStringLiteral("data")).toObject();
	if (!doc.isObject()) {
		error = QStringLiteral("doc is not object");
		return false;
	}
	if (const int result = resultOf(object); result != 1) {
		error = QStringLiteral("result is %1").arg(result);
		return false;
	}
	if (data.isEmpty()) {
		error = QStringLiteral("data is empty");
		return false;
	}
	const auto text = [&data](const char *key) { return data.value(QLatin1String(key)).toString(); };
	info.userId = text("user_id");
	info.categoryNo = text("category");
	info.rtmpServer = text("rtmp_server");
	info.hashtags = text("hashtags");
	info.broadGrade = text("broad_grade");
	info.broadHidden = text("broad_hidden");
	info.broadTuneOut = text("broad_tune_out");
	info.paidPromotion = text("paid_promotion");
	if (!keepTitle)
		info.title = text("title");
	return true;
}

QString firstMatch(const QString &text, const QString &pattern)
{
	const QRegularExpression expression(pattern, QRegularExpression::InvertedGreedinessOption);
	const QRegularExpressionMatch match = expression.match(text);
	return match.hasMatch() ? match.captured(0) : QString();
}

QString quotedValue(const QString &text)
{
	const QStringList parts = text.split(QLatin1Char('\''), Qt::KeepEmptyParts, Qt::CaseSensitive);
	return parts.size() >= 2 ? parts.at(1) : QString();
}

void readStreamKeyAndPassword(const QString &html, QString &streamKey, QString &password)
{
	if (html.isEmpty())
		return;
	static const QRegularExpression keyOpening(QStringLiteral("var[ ]*STREAMKEY[ ]*=[ ]*'"));
	static const QRegularExpression shortOpening(QStringLiteral("var[ ]*BROADPW[ ]*='"));
	static const QRegularExpression longOpening(QStringLiteral("var[ ]*BROADPW[ ]*=[ ]*'"));
	streamKey = quotedValue(afr_statement(html, keyOpening, QLatin1String("';")));

	// Up to the first "';": the text between the statement's first two apostrophes.
	const QString shortForm = quotedValue(afr_statement(html, shortOpening, QLatin1String("';")));

	// Up to the script's end: apostrophes inside the password stay in it.
	const QString statement = afr_statement(html, longOpening, QLatin1String("';</script>"));
	QString longForm;
	const qsizetype first = statement.indexOf(QLatin1Char('\''), 0, Qt::CaseSensitive);
	const qsizetype last = statement.lastIndexOf(QLatin1Char('\''), -1, Qt::CaseSensitive);
	if (first >= 0 && last >= 0 && last > first + 1)
		longForm = statement.mid(first + 1, last - first - 1);

	password = longForm.isEmpty() ? shortForm : longForm;
}

std::vector<AfreecaTVCategory> readCategoryScript(const QString &script, bool *parsed)
{
	QString text = script;
	// The statement must open the script: text before it leaves what follows unparsed.
	text.remove(QRegularExpression(QStringLiteral("^var[ ]*szBroadCategory[ ]*=[ ]*")));
	text.remove(QRegularExpression(QStringLiteral(";*$")));
	const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
	std::vector<AfreecaTVCategory> nodes;
	if (parsed)
		*parsed = !document.isNull();
	if (document.isNull())
		return nodes;
	const QJsonArray array = document.object()
					 .value(QStringLiteral("CHANNEL"))
					 .toObject()
					 .value(QStringLiteral("BROAD_CATEGORY"))
					 .toArray();
	readCategoryArray(array, nodes);
	return nodes;
}

void readCategoryArray(const QJsonArray &array, std::vector<AfreecaTVCategory> &nodes)
{
	for (const QJsonValue &value : array) {
		const QJsonObject object = value.toObject();
		AfreecaTVCategory node;
		node.cateName = object.value(QStringLiteral("cate_name")).toString();
		node.cateNo = object.value(QStringLiteral("cate_no")).toString();
		node.uccCate = object.value(QStringLiteral("ucc_cate")).toString();
		node.display = object.value(QStringLiteral("display")).toString();
		const QJsonArray children = object.value(QStringLiteral("child")).toArray();
		if (!children.isEmpty())
			readCategoryArray(children, node.children);
		nodes.push_back(std::move(node));
	}
}

bool findCategoryPath(const QString &categoryNo, QStringList &path, const std::vector<AfreecaTVCategory> &nodes)
{
	for (const AfreecaTVCategory &node : nodes) {
		QStringList candidate = path;
		candidate.append(node.cateName);
		if (node.cateNo == categoryNo) {
			path = candidate;
			return true;
		}
		if (!node.children.empty() && findCategoryPath(categoryNo, candidate, node.children)) {
			path = candidate;
			return true;
		}
	}
	return false;
}

UserRead readChannelUser(const QByteArray &body, ChannelUser &user)
{
	const QJsonDocument doc = QJsonDocument::fromJson(body);
	if (!doc.isObject())
		return UserRead::NotObject;
	const QJsonObject object = doc.object();
	user.userId = object.value(QStringLiteral("user_id")).toString();
	if (user.userId.isEmpty())
		return UserRead::NoUserId;
	user.nickName = object.value(QStringLiteral("nickname")).toString();
	QString image = object.value(QStringLiteral("profile_image")).toString();
	// The service writes its images scheme-relative ("//host/...").
	if (!image.isEmpty() && !image.startsWith(QLatin1String("http")))
		image.prepend(QStringLiteral("https:"));
	if (const qsizetype dummy = image.indexOf(QLatin1String("?dummy")); dummy >= 0)
		image.truncate(dummy);
	user.profileImage = image;
	return UserRead::Ok;
}

QString readUserNick(const QByteArray &body)
{
	return QJsonDocument::fromJson(body)
		.object()
		.value(QStringLiteral("station"))
		.toObject()
		.value(QStringLiteral("user_nick"))
		.toString();
}

} // namespace afreecatv_replies
