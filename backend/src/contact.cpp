/*
 * Answers the contact form without storing or sending anything. contactAnswer tells its own route
 * from others and refuses a missing account, then has multipartParts cut the request body into
 * parts, with disposition_param reading each part's name and file name. It goes over the parts
 * once and lets the first failed check choose the error code. A body that multipartParts cannot
 * split gives an empty list, which becomes a 400.
 */
#include "contact.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace vto::backend {

namespace {

constexpr int k_contact_max_files = 5;

QByteArray contact_body(int code, const char *message)
{
	return QJsonDocument(QJsonObject{{"code", code}, {"message", message}}).toJson(QJsonDocument::Compact);
}

// A header parameter such as name="x" of a Content-Disposition line.
QString disposition_param(const QByteArray &line, const QByteArray &param)
{
	const QByteArray key = param + "=\"";
	qsizetype at = 0;
	while ((at = line.indexOf(key, at)) >= 0) {
		// "filename=" also ends in "name=": only a whole word counts.
		if (at == 0 || line[at - 1] == ' ' || line[at - 1] == ';')
			break;
		at += key.size();
	}
	if (at < 0)
		return {};
	const qsizetype start = at + key.size();
	const qsizetype end = line.indexOf('"', start);
	return end < 0 ? QString() : QString::fromUtf8(line.mid(start, end - start));
}

} // namespace

QString Backend::contactPath()
{
	return QStringLiteral("/velto_pc/velto-cs-api/contactus/email");
}

QList<FormPart> multipartParts(const QByteArray &body, const QByteArray &contentType)
{
	const qsizetype at = contentType.indexOf("boundary=");
	if (!contentType.trimmed().startsWith("multipart/form-data") || at < 0)
		return {};
	// The 9 is the length of "boundary=". From multipart/form-data; boundary="ab"; charset=x this
	// takes "ab"; charset=x, then cuts at the semicolon and strips the quotes, so the delimiter
	// becomes --ab.
	QByteArray boundary = contentType.mid(at + 9);
	if (const qsizetype semi = boundary.indexOf(';'); semi >= 0)
		boundary.truncate(semi);
	boundary = boundary.trimmed();
	if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
		boundary = boundary.mid(1, boundary.size() - 2);
	const QByteArray delimiter = "--" + boundary;

	QList<FormPart> parts;
	qsizetype pos = body.indexOf(delimiter);
	while (pos >= 0) {
		pos += delimiter.size();
		if (body.mid(pos, 2) == "--")
			break;
		if (body.mid(pos, 2) == "\r\n")
			pos += 2;
		const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
		const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
		// One part without its blank line or a following delimiter voids the whole list, so a
		// cut-off body is not read as a shorter form.
		if (headersEnd < 0 || next < 0 || headersEnd > next)
			return {};
		FormPart part;
		for (const QByteArray &line : body.mid(pos, headersEnd - pos).split('\n')) {
			const QByteArray trimmed = line.trimmed();
			const qsizetype colon = trimmed.indexOf(':');
			if (colon < 0)
				continue;
			const QByteArray name = trimmed.left(colon).trimmed().toLower();
			const QByteArray value = trimmed.mid(colon + 1).trimmed();
			if (name == "content-disposition") {
				part.name = disposition_param(value, "name");
				part.fileName = disposition_param(value, "filename");
				part.isFile = value.contains("filename=");
			} else if (name == "content-type") {
				part.contentType = QString::fromLatin1(value);
			}
		}
		// With the blank line at 60 and the next delimiter's line break at 75, the data is the 11
		// bytes from 64 to 74.
		part.data = body.mid(headersEnd + 4, next - headersEnd - 4);
		parts.append(part);
		// Skipping the line break leaves pos on the delimiter itself, where the top of the loop
		// expects it.
		pos = next + 2;
	}
	return parts;
}

std::optional<ScriptedReply> contactAnswer(const ReceivedRequest &r, const QString &account)
{
	if (r.path != Backend::contactPath() || r.method != QLatin1String("POST"))
		return std::nullopt;
	if (account.isEmpty())
		return ScriptedReply{401, contact_body(11001, "no valid session")};
	const QList<FormPart> parts = multipartParts(r.body, r.headers.value(QStringLiteral("content-type")));
	if (parts.isEmpty())
		return ScriptedReply{400, contact_body(400, "not a multipart form")};

	QString email;
	int files = 0;
	bool typeOk = true;
	static const QSet<QString> k_types{"bmp", "jpg", "gif", "png", "avi", "mp4", "mpv", "mov", "txt", "zip"};
	for (const FormPart &part : parts) {
		if (part.name == QLatin1String("replyEmailAddress"))
			email = QString::fromUtf8(part.data);
		if (part.name == QLatin1String("attachedFiles") && part.isFile) {
			++files;
			// Log.TXT gives txt. A name without a dot comes back whole, so a file called just zip
			// would pass without the separate test for a dot.
			const QString suffix = part.fileName.section(QLatin1Char('.'), -1).toLower();
			typeOk = typeOk && part.fileName.contains(QLatin1Char('.')) && k_types.contains(suffix);
		}
	}
	static const QRegularExpression k_address(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
	// A missing address stays empty and fails here. The order of the checks shows in the answer:
	// six files with one .exe among them give 1203, not 1200.
	if (!k_address.match(email).hasMatch())
		return ScriptedReply{400, contact_body(1001, "reply address refused")};
	if (!typeOk)
		return ScriptedReply{400, contact_body(1203, "attachment type refused")};
	if (files > k_contact_max_files)
		return ScriptedReply{400, contact_body(1200, "too many attachments")};
	return ScriptedReply{200, contact_body(0, "ok")};
}

} // namespace vto::backend
