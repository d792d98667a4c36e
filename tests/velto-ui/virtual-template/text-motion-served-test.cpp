// The text-motion templates the local back end serves from the content the
// build made: fetched, checked and read the way the studio does, and a
// damaged or missing file of them told for what it is, with what the user
// had kept.

#include "text-motion-fixture.hpp"

#include "shipped-texts.hpp"
#include "text-template-catalogue.h"
#include "virtual-template/TextMotionTemplateDataHelper.h"
#include "virtual-template/TextMotionWebBundle.h"

#include <velto-backend/backend.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>

#include <map>
#include <string>

namespace text_motion_test {
namespace {

struct Served {
	QString itemId;
	QString title;
	int tab = 0;
	QJsonObject properties;
	QString base;
	QString url(const char *kind, const char *language) const
	{
		return properties.value("mediaProperties")
			.toObject()
			.value(kind)
			.toObject()
			.value(language)
			.toObject()
			.value("url")
			.toString()
			.replace("{{base}}", base);
	}
};

bool copy_folder(const QString &from, const QString &to)
{
	if (!QDir().mkpath(to))
		return false;
	for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
		const QString target = to + "/" + entry.fileName();
		if (entry.isDir() ? !copy_folder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
			return false;
	}
	return true;
}

// The shipped English texts, as the studio's translation hands them out.
std::map<std::string, std::string> &shipped_texts()
{
	static std::map<std::string, std::string> texts;
	return texts;
}

const char *shipped_text(const char *key)
{
	const auto found = shipped_texts().find(key);
	return found == shipped_texts().end() ? key : found->second.c_str();
}

// An animated picture: how many frames it has, and the first one's size.
struct Animation {
	QByteArray format;
	int frames = 0;
	QSize size;
};

Animation animation_of(const QString &path)
{
	QImageReader reader(path);
	Animation found{reader.format(), 0, {}};
	QImage frame;
	while (reader.read(&frame)) {
		if (found.frames++ == 0)
			found.size = frame.size();
	}
	return found;
}

class ServedTextMotionTest : public TextMotionTest {
protected:
	void SetUp() override
	{
		TextMotionTest::SetUp();
		if (HasFatalFailure())
			return;
		for (auto it = texts.texts.cbegin(); it != texts.texts.cend(); ++it)
			shipped_texts()[it.key().toStdString()] = it.value().toStdString();
		vto_set_translate_cb(shipped_text);
		content = vto::test::runDir() + "/data/velto-backend/content";
		ASSERT_NO_FATAL_FAILURE(serveFrom(content));
		const QJsonArray groups = listIn(content).value("groups").toArray();
		for (int tab = 0; tab < groups.size(); ++tab)
			for (const QJsonValue &value : groups.at(tab).toObject().value("items").toArray()) {
				const QJsonObject item = value.toObject();
				served.push_back({item.value("itemId").toString(), item.value("title").toString(), tab,
						  item.value("properties").toObject(), backend->baseUrl()});
			}
		setLanguage("en-US");
	}
	void TearDown() override
	{
		vto_set_translate_cb(nullptr);
		TextMotionTest::TearDown();
	}

	static QJsonObject listIn(const QString &folder)
	{
		return QJsonDocument::fromJson(vto::test::readFile(folder + "/lists/textTemplatePC.json")).object();
	}
	// The back end answers from folder; the studio reads the settings it writes.
	void serveFrom(const QString &folder)
	{
		backend = std::make_unique<vto::backend::Backend>();
		backend->setContentRoot(folder);
		ASSERT_GT(backend->start(), 0);
		const QString settings = vto::test::makeTempDir("backend-settings") + "/service-settings.ini";
		ASSERT_TRUE(backend->writeServiceSettings(settings));
		vto::settings::useFile(settings);
	}
	QString host() const
	{
		const QUrl url(backend->baseUrl());
		return QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
	}
	// A copy of the content with one item of a new version, changed by edit.
	QString damagedCopy(const QString &itemId, const std::function<void(const QString &, QJsonObject &)> &edit)
	{
		const QString copy = vto::test::makeTempDir("damaged");
		EXPECT_TRUE(copy_folder(content, copy));
		QJsonObject list = listIn(copy);
		QJsonArray groups = list.value("groups").toArray();
		for (int g = 0; g < groups.size(); ++g) {
			QJsonObject group = groups.at(g).toObject();
			QJsonArray items = group.value("items").toArray();
			for (int i = 0; i < items.size(); ++i) {
				QJsonObject item = items.at(i).toObject();
				if (item.value("itemId").toString() != itemId)
					continue;
				item.insert("version", item.value("version").toInt() + 1);
				edit(copy, item);
				items.replace(i, item);
			}
			group.insert("items", items);
			groups.replace(g, group);
		}
		list.insert("groups", groups);
		EXPECT_TRUE(vto::test::writeFile(copy + "/lists/textTemplatePC.json", QJsonDocument(list).toJson()));
		return copy;
	}
	// The screen savers' pictures as the studio unpacked them, by name.
	static QMap<QString, QImage> pictures()
	{
		QMap<QString, QImage> found;
		for (QDirIterator it(CategoryTextTemplate::screenImageFolder(), QDir::Files); it.hasNext();) {
			it.next();
			found.insert(it.fileName(), QImage(it.filePath()));
		}
		return found;
	}

	vto::test::ShippedTexts texts;
	QString content;
	std::vector<Served> served;
	std::unique_ptr<vto::backend::Backend> backend;
};

TEST_F(ServedTextMotionTest, EveryServedTemplateDownloadsOpensAndReadsAsTheStudioReadsIt)
{
	ASSERT_GE(served.size(), 5u);
	ASSERT_TRUE(download());
	EXPECT_EQ(passes.back(), std::make_pair(true, true));

	// The tabs: lower thirds first, then the templates that fill the canvas.
	const QList<vto::rsm::Group> groups = vto::rsm::getResourceManager()->getGroups(CategoryTextTemplate::id());
	ASSERT_GE(groups.size(), 2);
	EXPECT_EQ(handler->templateGroups().value(0), groups.at(0).groupId.toLower());
	EXPECT_EQ(handler->templateGroups().value(1), groups.at(1).groupId.toLower());

	text_template::reset_text_templates();
	QList<vto::rsm::Item> items;
	for (const vto::rsm::Group &group : groups)
		items.append(group.items);
	text_template::load_text_templates_from(items, "en");
	const QStringList families = QFontDatabase::families();
	int defaults = 0;
	for (const Served &s : served) {
		SCOPED_TRACE(s.itemId.toStdString());
		const vto::rsm::Item found = findItem(s.itemId);
		ASSERT_TRUE(found.isValid());
		EXPECT_EQ(found.state(), vto::rsm::Ready);
		EXPECT_TRUE(CategoryTextTemplate::instance().checkItem(vto::rsm::getResourceManager(), found));
		const Animation thumbnail = animation_of(found.file(0));
		EXPECT_EQ(thumbnail.format, "gif");
		EXPECT_GT(thumbnail.frames, 1) << "it moves";
		EXPECT_EQ(thumbnail.size.width() * 9, thumbnail.size.height() * 16) << "a 16:9 tile";
		// The full-screen group's pictures come in a package the page reads
		// by its name.
		EXPECT_EQ(!s.url("preview", "en").isEmpty(), s.tab == 1);
		if (s.tab == 1) {
			const QString name = QFileInfo(QUrl(s.url("preview", "en")).path()).completeBaseName() + ".png";
			EXPECT_EQ(pictures().value(name).size(), QSize(1920, 1080)) << name.toStdString();
		}

		// The look the module starts a source with, in both languages, in
		// fonts this machine has.
		for (const char *language : {"en", "ko"}) {
			SCOPED_TRACE(language);
			const text_template_info record = text_template::record_of(s.properties, s.title, language);
			EXPECT_FALSE(record.defaultText1.isEmpty());
			EXPECT_TRUE(families.contains(record.fontFamily)) << record.fontFamily.toStdString();
			EXPECT_GE(record.fontSize, 6);
			EXPECT_LE(record.fontSize, 72);
			EXPECT_NE(uint32_t(record.textColor), 0xFF000000u) << "a colour that reads";
		}
		const int64_t id = text_template::template_id_of(s.itemId);
		ASSERT_TRUE(text_template::find_text_template(id).has_value());
		defaults += s.title == "AflowingTitle";

		// The Korean thumbnail, through the studio's own single download.
		std::optional<QString> ko;
		vto::rsm::downloadFile(s.url("thumbnail", "ko"), "served-ko", handler,
				       [&](bool ok, const QString &path) { ko = ok ? path : QString(); });
		ASSERT_TRUE(vto::test::waitUntil([&] { return ko.has_value(); }, 10s));
		const Animation korean = animation_of(*ko);
		EXPECT_GT(korean.frames, 1);
		EXPECT_EQ(korean.size, thumbnail.size);
		EXPECT_NE(vto::test::readFile(*ko), vto::test::readFile(found.file(0))) << "its own texts";
	}
	EXPECT_EQ(defaults, 1);
	// The page's default and the template list's agree on the first template.
	EXPECT_EQ(TextMotionTemplateDataHelper::instance().getDefaultTemplateId(),
		  text_template::default_text_template_id());
	EXPECT_EQ(text_template::find_text_template(text_template::default_text_template_id())->title, "AflowingTitle");

	// A tile per template, in its tab.
	TextMotionTemplateDataHelper &helper = TextMotionTemplateDataHelper::instance();
	helper.initTemplateButtons();
	for (const vto::rsm::Group &group : groups) {
		QButtonGroup *buttons = helper.getButtonGroup(group.groupId.toLower());
		ASSERT_NE(buttons, nullptr);
		EXPECT_EQ(buttons->buttons().size(), group.items.size());
	}
	// No view took the buttons: the case deletes them itself.
	for (const QString &name : helper.getTemplateGroupNames())
		if (QButtonGroup *group = helper.getButtonGroup(name))
			qDeleteAll(group->buttons());
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
	EXPECT_TRUE(QFileInfo(text_motion_web::webFolder() + "/textmotion.js").isFile()) << "the module's page";
	text_template::reset_text_templates();
}

TEST_F(ServedTextMotionTest, AFailedFileIsToldForWhatItIsAndWhatTheUserHadStays)
{
	ASSERT_TRUE(download());
	ASSERT_EQ(passes.back(), std::make_pair(true, true));
	const QMap<QString, QImage> before = pictures();
	ASSERT_FALSE(before.isEmpty());
	const vto::test::RefusingPort refusing;
	const QString refusingHost = QStringLiteral("127.0.0.1:%1").arg(refusing.port());

	struct Damage {
		const char *name;
		QString itemId;
		std::function<void(const QString &, QJsonObject &)> edit;
		const char *key;
		bool refusedHost;
	};
	const Damage damages[] = {
		{"a thumbnail the host does not have", served.at(1).itemId,
		 [](const QString &folder, QJsonObject &item) {
			 const QString url = item.value("properties")
						     .toObject()
						     .value("mediaProperties")
						     .toObject()
						     .value("thumbnail")
						     .toObject()
						     .value("en")
						     .toObject()
						     .value("url")
						     .toString();
			 QFile::remove(folder + "/files/" + url.section("/content/", 1));
		 },
		 "textmotion.download.failed.missing", false},
		{"a damaged picture package", served.back().itemId,
		 [](const QString &folder, QJsonObject &item) {
			 const QString url = item.value("properties")
						     .toObject()
						     .value("mediaProperties")
						     .toObject()
						     .value("preview")
						     .toObject()
						     .value("en")
						     .toObject()
						     .value("url")
						     .toString();
			 const QString zip = folder + "/files/" + url.section("/content/", 1);
			 QFile file(zip);
			 ASSERT_TRUE(file.open(QIODevice::ReadWrite));
			 ASSERT_TRUE(file.resize(file.size() / 2));
		 },
		 "textmotion.download.failed.damaged", false},
		{"a host that does not answer", served.at(2).itemId,
		 [&](const QString &, QJsonObject &item) {
			 QJsonObject properties = item.value("properties").toObject();
			 QJsonObject media = properties.value("mediaProperties").toObject();
			 QJsonObject thumbnail = media.value("thumbnail").toObject();
			 thumbnail.insert("en", QJsonObject{{"url", refusing.url() + "/t.gif"}});
			 media.insert("thumbnail", thumbnail);
			 properties.insert("mediaProperties", media);
			 item.insert("properties", properties);
		 },
		 "textmotion.download.failed.no.answer", true},
	};
	for (const Damage &d : damages) {
		SCOPED_TRACE(d.name);
		ASSERT_NO_FATAL_FAILURE(serveFrom(damagedCopy(d.itemId, d.edit)));
		std::vector<vto::alerts::AlertRequest> alerts;
		vto::alerts::setHandler(vto::alerts::Handler([&](const vto::alerts::AlertRequest &request) {
			alerts.push_back(request);
			return int(QDialogButtonBox::Cancel);
		}));
		ASSERT_TRUE(download());
		vto::alerts::clearHandler();
		EXPECT_EQ(passes.back(), std::make_pair(true, false)) << "the user quit";
		ASSERT_EQ(alerts.size(), 1u);
		ASSERT_TRUE(texts.texts.contains(d.key));
		EXPECT_EQ(alerts[0].message, texts.texts.value(d.key).arg(d.refusedHost ? refusingHost : host()));
		EXPECT_EQ(alerts[0].buttonLabels.value(QDialogButtonBox::Ok), texts.texts.value("Retry"));
		EXPECT_EQ(findItem(d.itemId).state(), vto::rsm::Failed);

		// The other templates and the pictures unpacked before are as they were.
		for (const Served &s : served) {
			if (s.itemId == d.itemId)
				continue;
			EXPECT_EQ(findItem(s.itemId).state(), vto::rsm::Ready) << s.itemId.toStdString();
			EXPECT_GT(animation_of(findItem(s.itemId).file(0)).frames, 1) << s.itemId.toStdString();
		}
		EXPECT_EQ(pictures(), before);
		EXPECT_TRUE(QFileInfo(text_motion_web::webFolder() + "/index.html").isFile());

		// Served whole again, it comes whole.
		ASSERT_NO_FATAL_FAILURE(serveFrom(content));
		ASSERT_TRUE(download());
		EXPECT_EQ(passes.back(), std::make_pair(true, true));
		EXPECT_EQ(findItem(d.itemId).state(), vto::rsm::Ready);
	}

	// A list that is no list: the templates known stay, and an open window hears it.
	const QString broken = vto::test::makeTempDir("broken");
	ASSERT_TRUE(copy_folder(content, broken));
	ASSERT_TRUE(vto::test::writeFile(broken + "/lists/textTemplatePC.json", "<html>not a list</html>"));
	ASSERT_NO_FATAL_FAILURE(serveFrom(broken));
	QSignalSpy failed(handler, &TextMotionRemoteDataHandler::templateListFailed);
	vto::rsm::getResourceManager()->download(CategoryTextTemplate::id());
	ASSERT_TRUE(vto::test::waitUntil([&] { return failed.count() == 1; }, 10s));
	for (const Served &s : served)
		EXPECT_EQ(findItem(s.itemId).state(), vto::rsm::Ready) << s.itemId.toStdString();
	EXPECT_TRUE(handler->unavailableText().isEmpty()) << "the templates known are still offered";
	ASSERT_NO_FATAL_FAILURE(serveFrom(content));
	ASSERT_TRUE(download());
}

} // namespace
} // namespace text_motion_test
