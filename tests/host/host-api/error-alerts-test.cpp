// Alerts of the tables' own error codes and custom error names, the
// expired-login marker, and error records cached by an earlier build.

#include <host-api/alert-sink.h>
#include <host-api/host-api.h>

#include <harness/test-env.h>

#include <QDataStream>
#include <QFile>
#include <QHash>
#include <QVariant>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The shipped English texts, read as a plain key="value" file.
QHash<QByteArray, std::string> &english()
{
	// Filled by the first SetUp and kept for the whole run, since english_text hands out pointers
	// into it.
	static QHash<QByteArray, std::string> texts;
	return texts;
}

// A key without a text gives null. The pointer stays valid as long as the table is not changed,
// which holds because it is filled before this function is installed.
const char *english_text(const char *key)
{
	const auto it = english().constFind(QByteArray(key));
	return it == english().constEnd() ? nullptr : it->c_str();
}

class HostApiAlerts : public testing::Test {
protected:
	void SetUp() override
	{
		if (english().isEmpty()) {
			QFile file(vto::test::sourcePath("data/velto-studio/locale/en-US.ini"));
			ASSERT_TRUE(file.open(QIODevice::ReadOnly));
			while (!file.atEnd()) {
				const QByteArray line = file.readLine().trimmed();
				// For Ok="Yes" the equals sign is at 2 and the line is 8 long, so the value is the
				// 3 characters from position 4. Blank lines, section heads and unquoted values are
				// skipped; escapes inside a value are kept as written.
				const qsizetype eq = line.indexOf('=');
				if (eq <= 0 || !line.endsWith('"') || line.at(eq + 1) != '"')
					continue;
				english().insert(line.left(eq), line.mid(eq + 2, line.size() - eq - 3).toStdString());
			}
		}
		vto_set_translate_cb(english_text);
		// Every alert shown is recorded and answered with 0x400, which the tests expect back as
		// clickedBtn.
		vto::alerts::setHandler([this](const vto::alerts::AlertRequest &request) {
			sunk.push_back(request);
			return 0x400;
		});
	}
	void TearDown() override
	{
		// The handler captures this fixture, so it must be gone before the fixture is destroyed.
		vto::alerts::clearHandler();
		vto_set_translate_cb(nullptr);
	}

	std::vector<vto::alerts::AlertRequest> sunk;
	VTOErrorHandler *handler = VTOErrorHandler::instance();
};

TEST_F(HostApiAlerts, CodeAlertsNameTheChannel)
{
	const struct {
		int code;
		const char *text;
	} cases[] = {
		{28010, "The YouTube stream of My Channel is already in use or has an error. Please choose another "
			"stream or try again."},
		{28011, "The YouTube stream of My Channel uses an ingestion type that cannot be used here. Please "
			"choose another stream."},
		{28012, "YouTube did not apply the chosen latency to My Channel. Please try again."},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.code);
		sunk.clear();
		// The args given here must travel through to the request's properties, where the sink
		// reads youtubeLiveId back.
		VTOErrorHandler::ExtraData extra;
		extra.requestName = "YouTube Get /liveStreams";
		extra.args.insert("youtubeLiveId", "b-1");

		// The custom name has a text of its own, yet the text of the code is expected: a listed
		// code wins over the name. Building leaves clickedBtn at 0, as no one was asked.
		const VTOErrorHandler::RetData built = handler->getAlertStringByVeltoCode(
			c.code, "My Channel", VTOErrCustomKey_StartLiveFailed_Single, extra);
		EXPECT_TRUE(sunk.empty()) << "building shows nothing";
		EXPECT_EQ(built.alertMsg.toStdString(), c.text);
		EXPECT_EQ(built.alertTitle, "Alert");
		EXPECT_EQ(built.errorCode, c.code);
		EXPECT_EQ(built.errorType, VTOErrorHandler::k_error_type_default);
		EXPECT_EQ(built.requestName, "YouTube Get /liveStreams");
		EXPECT_EQ(built.clickedBtn, 0);

		const VTOErrorHandler::RetData shown = handler->showAlertByVeltoCode(
			c.code, "My Channel", VTOErrCustomKey_StartLiveFailed_Single, extra, nullptr);
		ASSERT_EQ(sunk.size(), 1u);
		EXPECT_EQ(sunk[0].message.toStdString(), c.text);
		EXPECT_EQ(sunk[0].properties.value("errorCode").toInt(), c.code);
		EXPECT_EQ(sunk[0].properties.value("args").toMap().value("youtubeLiveId").toString(), "b-1");
		EXPECT_EQ(shown.clickedBtn, 0x400);
		EXPECT_EQ(shown.errorCode, c.code);
	}
}

TEST_F(HostApiAlerts, CustomNamesHaveTheirOwnTexts)
{
	const struct {
		const char *name;
		const char *text;
	} cases[] = {
		{VTOErrCustomKey_StartLiveFailed_Single,
		 "Chan B could not start the live. Please check the live information and try again."},
		{VTOErrCustomKey_StartLiveFailed_Multi,
		 "Chan B could not start the live. Turn Chan B off to go live on the other channels, or try again."},
		{VTOErrCustomKey_LoadLiveInfoFailed,
		 "The live information of Chan B could not be loaded. Please try again."},
		{VTOErrCustomKey_UpdateLiveInfoFailed,
		 "The live information of Chan B could not be saved. Please try again."},
		{VTOErrCustomKey_StartRehearsalFailed, "Chan B could not start the rehearsal. Please try again."},
		{VTOErrCustomKey_UploadImageFailed, "The thumbnail could not be uploaded to Chan B. Please try again."},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		sunk.clear();
		// Only a name goes in, no code, so the positive errorCode has to come from the name's own
		// entry.
		const VTOErrorHandler::RetData shown = handler->showAlertByCustomErrName(c.name, "Chan B", {}, nullptr);
		ASSERT_EQ(sunk.size(), 1u);
		EXPECT_EQ(sunk[0].message.toStdString(), c.text);
		EXPECT_EQ(shown.alertMsg.toStdString(), c.text);
		EXPECT_GT(shown.errorCode, 0) << "a failure carries a code of its own";
		EXPECT_EQ(shown.errorType, VTOErrorHandler::k_error_type_default);
		EXPECT_EQ(shown.clickedBtn, 0x400);
	}
}

TEST_F(HostApiAlerts, ACodeNoRowListsKeepsTheCodeAndTheCustomText)
{
	// With a code no row lists, the custom name picks the text, the code is passed on unchanged
	// and the match is marked as not exact.
	const VTOErrorHandler::RetData unknown =
		handler->getAlertStringByVeltoCode(99999, "Chan C", VTOErrCustomKey_LoadLiveInfoFailed);
	EXPECT_EQ(unknown.alertMsg, "The live information of Chan C could not be loaded. Please try again.");
	EXPECT_EQ(unknown.errorCode, 99999);
	EXPECT_FALSE(unknown.isExactMatch);

	// With neither a code nor a name the general text is left, and the 0 is exchanged for
	// k_no_error_code.
	const VTOErrorHandler::RetData none = handler->getAlertStringByVeltoCode(0, "Chan C", {});
	EXPECT_EQ(none.alertMsg, "The request to Chan C failed. Please try again later.");
	EXPECT_EQ(none.errorCode, VTOErrorHandler::k_no_error_code) << "0 would read as success";
	EXPECT_TRUE(sunk.empty());
}

TEST_F(HostApiAlerts, OnlyAnExpiredSessionIsMarkedAsAnExpiredLogin)
{
	using Net = VTOErrorHandler::NetworkData;
	// The marker hangs on the code in the body, given as number or string, and not on the status:
	// two rows share 401 and 204, but the one with an empty object stays default. A custom name
	// changes the text without taking the marker away.
	const struct {
		const char *what;
		Net net;
		const char *customName;
		int errorType;
	} cases[] = {
		{"expired session", {401, 204, R"({"code":11001})"}, "", VTOErrorHandler::k_error_type_expired_login},
		{"expired session, custom name",
		 {401, 204, R"({"code":11001})"},
		 VTOErrCustomKey_LoadLiveInfoFailed,
		 VTOErrorHandler::k_error_type_expired_login},
		{"expired session as text",
		 {401, 204, R"({"code":"11001"})"},
		 "",
		 VTOErrorHandler::k_error_type_expired_login},
		{"other back-end code", {400, 302, R"({"code":11505})"}, "", VTOErrorHandler::k_error_type_default},
		{"unauthorised without a code", {401, 204, "{}"}, "", VTOErrorHandler::k_error_type_default},
		{"no answer", {0, 99, ""}, "", VTOErrorHandler::k_error_type_default},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const VTOErrorHandler::RetData data =
			handler->getAlertString(c.net, "VELTO", QString::fromLatin1(c.customName), {});
		EXPECT_EQ(data.errorType, c.errorType);
	}
	// Here there is no network reply at all, so the marker has to follow from the code alone.
	EXPECT_EQ(handler->getAlertStringByVeltoCode(12001, "VELTO", {}).errorType,
		  VTOErrorHandler::k_error_type_expired_login)
		<< "the table's row of the expired session";
	EXPECT_EQ(handler->getAlertStringByCustomErrName(VTOErrCustomKey_LoadLiveInfoFailed, "VELTO").errorType,
		  VTOErrorHandler::k_error_type_default);
	EXPECT_TRUE(sunk.empty());
}

TEST_F(HostApiAlerts, AFailureNoRowMatchesNeverCarriesCodeZero)
{
	// The default has to be the no-error code already, so a record nobody filled in does not read
	// as success.
	EXPECT_EQ(VTOErrorHandler::RetData().errorCode, VTOErrorHandler::k_no_error_code);
	const struct {
		const char *what;
		VTOErrorHandler::NetworkData net;
	} cases[] = {
		{"server error", {500, 302, R"({"code":42})"}},
		{"not json", {502, 302, "<html>"}},
		{"no answer", {0, 99, ""}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// Both overloads are tried with the same reply, one taking the whole struct and one its
		// three fields, since either could let a 0 through.
		const VTOErrorHandler::RetData net = handler->getAlertString(c.net, "YouTube", {}, {});
		EXPECT_EQ(net.errorCode, VTOErrorHandler::k_no_error_code);
		const VTOErrorHandler::RetData plain =
			handler->getAlertString(c.net.statusCode, c.net.networkError, c.net.body, "YouTube");
		EXPECT_EQ(plain.errorCode, VTOErrorHandler::k_no_error_code);
		EXPECT_FALSE(plain.alertMsg.isEmpty());
	}
}

// The layout records had before errorType and errorCode were kept.
QByteArray first_layout_record(bool exact, int kind, int veltoCode, int resultCode, const QString &title,
			       const QString &message, int button)
{
	QByteArray bytes;
	QDataStream out(&bytes, QIODevice::WriteOnly);
	// QDataStream stores no field names, so order and types are the format: a bool takes one byte,
	// an int four. The string at the end is not part of the record; it reads back intact only if
	// the reader stopped exactly at the record's end.
	out << exact << kind << veltoCode << resultCode << title << message << button << QString("after");
	return bytes;
}

TEST(HostApiErrorRecords, RecordsCachedBeforeStillRead)
{
	const struct {
		int veltoCode;
		int errorType;
	} cases[] = {
		{11001, VTOErrorHandler::k_error_type_expired_login},
		{11505, VTOErrorHandler::k_error_type_default},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.veltoCode);
		// The stream keeps its own shared copy of the bytes, so the temporary may go.
		QDataStream in(first_layout_record(true, 2, c.veltoCode, 10000, "t", "m", 0x400));
		VTOErrorHandler::RetData read;
		QString after;
		in >> read >> after;
		EXPECT_EQ(in.status(), QDataStream::Ok);
		EXPECT_EQ(after, "after") << "the record read no more and no less than it was";
		EXPECT_TRUE(read.isExactMatch);
		EXPECT_EQ(read.errorKind, 2);
		EXPECT_EQ(read.veltoCode, c.veltoCode);
		EXPECT_EQ(read.resultCode, 10000);
		EXPECT_EQ(read.alertTitle, "t");
		EXPECT_EQ(read.alertMsg, "m");
		EXPECT_EQ(read.clickedBtn, 0x400);
		// The old layout has no errorCode, so the reader must fall back to the no-error code. The
		// type is missing as well and has to be worked out from veltoCode: 11001 gives an expired
		// login, 11505 the default.
		EXPECT_EQ(read.errorCode, VTOErrorHandler::k_no_error_code);
		EXPECT_EQ(read.errorType, c.errorType);
	}
	// A record of the first layout whose bool was false.
	QDataStream in(first_layout_record(false, 1, 0, -1, {}, "net", 0));
	VTOErrorHandler::RetData read;
	QString after;
	in >> read >> after;
	// An old record may start with a 0 byte as well as a 1, and both must be taken for the first
	// layout.
	EXPECT_FALSE(read.isExactMatch);
	EXPECT_EQ(read.errorKind, 1);
	EXPECT_EQ(read.alertMsg, "net");
	EXPECT_EQ(after, "after");
}

TEST(HostApiErrorRecords, NewRecordsKeepTypeAndCodeThroughAVariant)
{
	VTOErrorHandler::RetData data;
	data.isExactMatch = true;
	data.errorKind = 2;
	// veltoCode and errorCode get different values, so a mix-up of the two would show below.
	data.veltoCode = 11001;
	data.errorType = VTOErrorHandler::k_error_type_expired_login;
	data.errorCode = 28011;
	data.alertMsg = "m";
	QByteArray bytes;
	{
		// Inside a variant the record is written after its type's name, and reading it back needs
		// the type and its stream operators to be known to Qt. The block ends the writer before
		// the bytes are read.
		QDataStream out(&bytes, QIODevice::WriteOnly);
		out << QVariant::fromValue(data) << QString("after");
	}
	QDataStream in(bytes);
	QVariant back;
	QString after;
	in >> back >> after;
	ASSERT_TRUE(back.canConvert<VTOErrorHandler::RetData>());
	const auto read = back.value<VTOErrorHandler::RetData>();
	EXPECT_EQ(read.errorType, VTOErrorHandler::k_error_type_expired_login);
	EXPECT_EQ(read.errorCode, 28011);
	EXPECT_EQ(read.veltoCode, 11001);
	EXPECT_EQ(read.alertMsg, "m");
	EXPECT_EQ(after, "after");

	// A later layout this build does not know is refused, not misread.
	VTOErrorHandler::RetData plain;
	QByteArray record;
	{
		QDataStream out(&record, QIODevice::WriteOnly);
		out << plain;
	}
	// Raises the second byte by one, so the record claims the next layout while its first byte
	// stays as written. The reader must then set the stream's status itself, because there are
	// enough bytes left to read on.
	record[1] = char(record[1] + 1);
	QDataStream newer(record);
	VTOErrorHandler::RetData refused;
	newer >> refused;
	EXPECT_EQ(newer.status(), QDataStream::ReadCorruptData);
}

} // namespace
