// The source nodes both ways: what a live source exports into a package and
// what a template's content becomes on installation, with file names kept
// inside the template and secrets kept out of the package.

#include "scene-template-fixture.hpp"

#include <harness/test-env.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace scenetemplate_test;

namespace {

// Keeps two folders apart: one stands for the user's own files and receives the exported package,
// the other is the installed template that imported file names are resolved against. The helpers
// run a node in either direction and return the resulting JSON for comparison.
class SourceNodes : public TemplateEngineTest {
protected:
	void SetUp() override
	{
		TemplateEngineTest::SetUp();
		work = vto::test::makeTempDir("work");
		templ = vto::test::makeTempDir("template");
		manager().setTemplateDir(templ);
	}

	// The template folder with the separator, as the nodes prepend it.
	QString inTemplate(const QString &name) const { return templ + QDir::separator() + name; }

	// Both getters return new references, which the auto-release holders drop at the end of the
	// call, so the source itself is left as it was.
	QJsonObject exportSource(obs_source_t *source, NodeType type, bool copies = true)
	{
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		OBSDataAutoRelease priv = obs_source_get_private_settings(source);
		return exportData(settings, priv, type, copies);
	}

	// Exports in one of two ways. With copies it runs inside exportAndWait, so the package is
	// complete when the call returns and packaged() can list it. Without copies it calls the node
	// directly and checks that no file was queued; the package is then not to be read.
	QJsonObject exportData(obs_data_t *settings, obs_data_t *priv, NodeType type, bool copies = true)
	{
		QJsonObject out;
		if (!copies) {
			manager().setExportDir(work);
			manager().setExportName("Show");
			EXPECT_TRUE(manager().exportNode(settings, priv, type, out, nullptr));
			EXPECT_TRUE(manager().noPendingCopies()) << "nothing was to be copied";
			return out;
		}
		// The lambda fills the local result by reference, so it is only read after the wait has
		// returned.
		EXPECT_TRUE(exportAndWait(
			work, "Show", [&] { EXPECT_TRUE(manager().exportNode(settings, priv, type, out, nullptr)); }));
		return out;
	}

	// The archive is named after the export name "Show" in the work folder, so this is meaningful
	// only after an export with copies.
	QStringList packaged() const { return zipEntries(work + "/Show.overlay"); }

	// Through the manager where Debian has the source type; the node's own
	// calls, in the manager's order, where only Windows has it.
	QJsonObject import(const char *type, const QJsonObject &content)
	{
		QJsonObject out;
		VTOBaseNode *node = manager().node(VTONodeManager::nodeTypeFromName(type));
		// An unknown type name also goes through the manager, so it fails on the returned code
		// instead of on a null pointer.
		if (!node || node->isSourceTypeAvailable()) {
			EXPECT_EQ(manager().importNode(type, content, out), 0) << type;
			return out;
		}
		EXPECT_EQ(node->readConfig(content), 0) << type;
		node->writeOutput(out);
		// The manager hands out the same node for later imports, so values read from this content
		// have to be dropped before the next one.
		node->reset();
		return out;
	}

	// Holds the files that stand for the user's own, and receives the exported package.
	QString work;
	// The folder set as the manager's template folder; imported names become paths below it.
	QString templ;
};

} // namespace

TEST_F(SourceNodes, ImageKeepsOnlyItsFileName)
{
	const QString file = makeFile(work + "/pics/logo.png", "png");
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "file", file.toUtf8().constData());
	OBSSourceAutoRelease image = obs_source_create("image_source", "logo", settings, nullptr);
	ASSERT_TRUE(image);
	// Comparing the whole object shows that neither the full path nor any other setting goes along
	// with the name.
	EXPECT_EQ(exportSource(image, NodeType::ImageNode), objectOf(R"({"filename":"logo.png"})"));
	EXPECT_EQ(packaged(), QStringList{"logo.png"});

	// The file has to exist in the template first: a name that isn't found there is emptied on
	// import.
	makeFile(inTemplate("logo.png"));
	// Width, height and the template's own settings don't reach the source. The path is built from
	// "filename" alone, so the "file" given inside the settings has no effect.
	const QJsonObject out = import("ImageNode", objectOf(R"({"filename":"logo.png","width":10,"height":20,
		"settings":{"file":"/elsewhere/x.png","unload":true}})"));
	EXPECT_EQ(out,
		  (QJsonObject{{"id", "image_source"},
			       {"settings", QJsonObject{{"id", "image_source"}, {"file", inTemplate("logo.png")}}}}));
	// Without a file name the "file" key is still written, as an empty string.
	EXPECT_EQ(import("ImageNode", objectOf(R"({})")), objectOf(R"({"id":"image_source",
		"settings":{"id":"image_source","file":""}})"));
}

TEST_F(SourceNodes, MediaLoopsOnceInstalled)
{
	const QString clip = makeFile(work + "/clips/clip.mp4", "mp4");
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_string(settings, "local_file", clip.toUtf8().constData());
	// Looping is turned off on purpose, so that the "loop" found after the import can't come from
	// the exported settings.
	obs_data_set_bool(settings, "looping", false);
	OBSSourceAutoRelease media = obs_source_create("ffmpeg_source", "clip", settings, nullptr);
	ASSERT_TRUE(media);
	const QJsonObject content = exportSource(media, NodeType::VideoNode);
	EXPECT_EQ(content.value("filename"), "clip.mp4");
	EXPECT_FALSE(valueAt(content, "settings/looping").toBool());
	EXPECT_EQ(packaged(), QStringList{"clip.mp4"});

	makeFile(inTemplate("clip.mp4"));
	const QJsonObject out = import("VideoNode", objectOf(R"({"filename":"clip.mp4","settings":{"looping":false},
		"private_settings":{"uuid":"u1"}})"));
	// "loop" is set beside the settings, while the template's own "looping" inside them stays
	// false.
	EXPECT_EQ(out.value("loop"), true);
	EXPECT_EQ(out.value("id"), "ffmpeg_source");
	// The private settings end up inside the settings object for this node, next to the id and the
	// resolved path.
	EXPECT_EQ(out.value("settings").toObject(), (QJsonObject{{"looping", false},
								 {"private_settings", QJsonObject{{"uuid", "u1"}}},
								 {"id", "ffmpeg_source"},
								 {"local_file", inTemplate("clip.mp4")}}));
}

// A slide show entry may name a folder, a single file or nothing. A folder is exported under its
// own name with its whole tree, and the entries keep their order and number in both directions.
TEST_F(SourceNodes, SlideShowFolderIsCopiedWhole)
{
	const QString album = work + "/photos/album";
	makeFile(album + "/a.png");
	makeFile(album + "/sub/b.png");
	const QString one = makeFile(work + "/photos/one.png");
	OBSDataAutoRelease settings = obs_data_create();
	OBSDataArrayAutoRelease files = obs_data_array_create();
	for (const QString &value : {album, one, QString()}) {
		OBSDataAutoRelease entry = obs_data_create();
		obs_data_set_string(entry, "value", value.toUtf8().constData());
		obs_data_set_bool(entry, "hidden", false);
		obs_data_array_push_back(files, entry);
	}
	obs_data_set_array(settings, "files", files);
	OBSSourceAutoRelease show = obs_source_create("slideshow", "show", settings, nullptr);
	ASSERT_TRUE(show);
	const QJsonObject content = exportSource(show, NodeType::ImageSlideShowNode);
	const QJsonArray exported = valueAt(content, "settings/files").toArray();
	// The elements are read by index below, so a wrong size has to end the test here.
	ASSERT_EQ(exported.size(), 3);
	EXPECT_EQ(exported[0].toObject().value("value"), "album");
	EXPECT_EQ(exported[1].toObject().value("value"), "one.png");
	EXPECT_EQ(exported[2].toObject().value("value"), "");
	EXPECT_EQ(exported[0].toObject().value("hidden"), false);
	EXPECT_EQ(packaged(), (QStringList{"album/", "album/a.png", "album/sub/", "album/sub/b.png", "one.png"}));
	EXPECT_TRUE(QFileInfo::exists(album + "/sub/b.png")) << "the user's folder stays";

	// One file is enough to make the "album" folder exist in the template; the import resolves the
	// folder's name without looking for each picture that was exported.
	makeFile(inTemplate("album/a.png"));
	makeFile(inTemplate("one.png"));
	const QJsonObject out = import("ImageSlideShowNode", content);
	const QJsonArray imported = valueAt(out, "settings/files").toArray();
	ASSERT_EQ(imported.size(), 3);
	EXPECT_EQ(imported[0].toObject().value("value"), inTemplate("album"));
	EXPECT_EQ(imported[1].toObject().value("value"), inTemplate("one.png"));
	// The empty entry stays empty instead of becoming the path of the template folder itself.
	EXPECT_EQ(imported[2].toObject().value("value"), "");
}

TEST_F(SourceNodes, ReactionStickerCarriesItsFolder)
{
	// The part of a path after this folder is what is exported: ".../velto_sticker/abc/l.mp4"
	// becomes "abc/l.mp4".
	const QString d = work + "/user/velto_sticker/";
	makeFile(d + "abc/l.mp4");
	makeFile(d + "abc/p.png");
	// No setting names this file, yet it has to be in the package, because the sticker's folder is
	// copied as a whole.
	makeFile(d + "abc/extra.json");
	OBSDataAutoRelease priv = obs_data_create();
	obs_data_set_string(priv, "landscapeVideo", (d + "abc/l.mp4").toUtf8().constData());
	obs_data_set_string(priv, "portraitImage", (d + "abc/p.png").toUtf8().constData());
	obs_data_set_string(priv, "reactionId", "r1");
	OBSDataAutoRelease settings = obs_data_create();
	const QJsonObject content = exportData(settings, priv, NodeType::VeltoStickerNode);
	// Only two of the four media keys were set; the other two are written as empty strings.
	// "reactionId" is not a path and passes through unchanged.
	EXPECT_EQ(content.value("private_settings").toObject(),
		  objectOf(R"({"landscapeVideo":"abc/l.mp4","landscapeImage":"","portraitVideo":"",
			"portraitImage":"abc/p.png","reactionId":"r1"})"));
	EXPECT_EQ(packaged(), (QStringList{"abc/", "abc/extra.json", "abc/l.mp4", "abc/p.png"}));

	makeFile(inTemplate("abc/l.mp4"));
	makeFile(inTemplate("abc/p.png"));
	const QJsonObject out = import("VeltoStickerNode", content);
	EXPECT_EQ(valueAt(out, "private_settings/landscapeVideo"), inTemplate("abc/l.mp4"));
	EXPECT_EQ(valueAt(out, "private_settings/portraitImage"), inTemplate("abc/p.png"));
	// A key that was exported empty stays empty on import and isn't joined with the template
	// folder.
	EXPECT_EQ(valueAt(out, "private_settings/landscapeImage"), "");
	EXPECT_EQ(out.value("id"), "velto_sticker_reaction");

	// Paths without the marker: nothing is copied, the keys become empty.
	OBSDataAutoRelease stray = obs_data_create();
	obs_data_set_string(stray, "landscapeVideo", (work + "/user/other/abc/l.mp4").toUtf8().constData());
	const QJsonObject none = exportData(settings, stray, NodeType::VeltoStickerNode, false);
	// The four media keys are written even when there is nothing to keep, but "reactionId" is left
	// out when the source has none.
	EXPECT_EQ(none.value("private_settings").toObject(),
		  objectOf(R"({"landscapeVideo":"","landscapeImage":"","portraitVideo":"","portraitImage":""})"));
}

TEST_F(SourceNodes, GifStickerKeepsItsPathBelowTheStickerFolder)
{
	struct Case {
		const char *file;
		const char *relative;
	};
	// The path is cut at the sticker folder: "C:/x/sticker/a/b.gif" gives "a/b.gif", and a path
	// without that folder gives an empty string. The export queues no copy of the gif, hence the
	// call without copies.
	for (const Case &c : {Case{"C:/x/sticker/a/b.gif", "a/b.gif"}, Case{"/x/sticker/a/sticker/b.gif", "a/"},
			      Case{"/x/gifs/b.gif", ""}}) {
		OBSDataAutoRelease settings = obs_data_create();
		obs_data_set_string(settings, "file", c.file);
		const QJsonObject content = exportData(settings, nullptr, NodeType::VeltoGiphyNode, false);
		EXPECT_EQ(valueAt(content, "settings/file"), c.relative) << c.file;
	}
	makeFile(inTemplate("a/b.gif"));
	const QJsonObject out = import("VeltoGiphyNode", objectOf(R"({"settings":{"file":"a/b.gif"}})"));
	EXPECT_EQ(valueAt(out, "settings/file"), inTemplate("a/b.gif"));
}

TEST_F(SourceNodes, VlcPlaylistKeepsNetworkAddressesOnly)
{
	const QString local = makeFile(work + "/v/local.mp4");
	OBSDataAutoRelease settings = dataOf(R"({"playlist":[{"value":"https://example.com/live.m3u8"},
		{"value":"/no/such/file.mp4"},{"value":""}]})");
	// This returns a reference to the array held by the settings, not a copy, so the entry pushed
	// below is part of the exported playlist without setting the array again.
	OBSDataArrayAutoRelease list = obs_data_get_array(settings, "playlist");
	OBSDataAutoRelease entry = obs_data_create();
	obs_data_set_string(entry, "value", local.toUtf8().constData());
	obs_data_array_push_back(list, entry);
	const QJsonObject content = exportData(settings, nullptr, NodeType::VlcVideoNode);
	// Whatever doesn't exist as a file or folder gets the flag, so the missing path is marked just
	// like the web address. The empty entry gets none, and the existing file is cut down to its
	// name.
	EXPECT_EQ(valueAt(content, "settings/playlist").toArray(),
		  objectOf(R"({"a":[{"value":"https://example.com/live.m3u8","NotAFileOrFolder":true},
			{"value":"/no/such/file.mp4","NotAFileOrFolder":true},{"value":""},{"value":"local.mp4"}]})")
			  .value("a")
			  .toArray());
	EXPECT_EQ(packaged(), QStringList{"local.mp4"});

	makeFile(inTemplate("local.mp4"));
	QJsonObject incoming = content;
	QJsonObject s = incoming.value("settings").toObject();
	QJsonArray playlist = s.value("playlist").toArray();
	// Added after the export to stand for a template that marks a local path as an address.
	playlist.append(objectOf(R"({"value":"file:///etc/passwd","NotAFileOrFolder":true})"));
	s.insert("playlist", playlist);
	incoming.insert("settings", s);
	const QJsonArray imported = valueAt(import("VlcVideoNode", incoming), "settings/playlist").toArray();
	// Five entries go in and three come out. Of the flagged ones only the https address stays, and
	// it loses its flag; the missing path and the file: entry are dropped. The empty entry is
	// kept, and the bare name becomes a path in the template.
	QJsonArray expected;
	expected.append(QJsonObject{{"value", "https://example.com/live.m3u8"}});
	expected.append(QJsonObject{{"value", ""}});
	expected.append(QJsonObject{{"value", inTemplate("local.mp4")}});
	EXPECT_EQ(imported, expected) << "local paths marked as addresses are left out";
}

TEST_F(SourceNodes, MusicPlaylistTravelsByFileName)
{
	const QString song = makeFile(work + "/music/song.mp3");
	OBSDataAutoRelease priv = obs_data_create();
	OBSDataArrayAutoRelease list = obs_data_array_create();
	// "is_local_file" decides how "music" is treated: a local song is copied and exported by name,
	// an online one is no file to be packed.
	OBSDataAutoRelease local = obs_data_create();
	obs_data_set_bool(local, "is_local_file", true);
	obs_data_set_string(local, "music", song.toUtf8().constData());
	obs_data_array_push_back(list, local);
	OBSDataAutoRelease online = dataOf(R"({"is_local_file":false,"music":"https://m/x.mp3","title":"x"})");
	obs_data_array_push_back(list, online);
	obs_data_set_array(priv, "play list", list);
	// The playlist is in the private settings, and the node has to manage with null settings.
	const QJsonObject content = exportData(nullptr, priv, NodeType::MusicPlaylistNode);
	const QJsonArray exported = valueAt(content, "private_settings/play list").toArray();
	ASSERT_EQ(exported.size(), 2);
	EXPECT_EQ(exported[0].toObject().value("music"), "song.mp3") << "no path of this machine";
	EXPECT_EQ(packaged(), QStringList{"song.mp3"});

	makeFile(inTemplate("song.mp3"));
	// Only the last part of a local song's path counts, so "C:/Users/u/song.mp3" is looked up as
	// "song.mp3" in the template. The local song without a name is dropped, which leaves two of
	// three entries.
	const QJsonObject out = import("MusicPlaylistNode", objectOf(R"({"settings":{"volume":3},"private_settings":{
		"play list":[{"is_local_file":true,"music":"C:/Users/u/song.mp3"},{"is_local_file":true,"music":""},
		{"is_local_file":false,"music":"https://m/x.mp3","title":"x"}]}})"));
	QJsonArray expected;
	expected.append(QJsonObject{{"is_local_file", true}, {"music", inTemplate("song.mp3")}});
	expected.append(objectOf(R"({"is_local_file":false,"music":"https://m/x.mp3","title":"x"})"));
	EXPECT_EQ(valueAt(out, "private_settings/play list").toArray(), expected);
	EXPECT_EQ(valueAt(out, "settings/volume"), 3);
}

// A template comes from anyone: a clip or a song it does not carry is kept
// only as an http(s) address, never as a path or another scheme.
TEST_F(SourceNodes, AMediaOrSongAddressIsKeptOnlyOverTheWeb)
{
	struct Case {
		const char *address;
		bool kept;
	};
	const Case cases[] = {
		{"https://example.com/live.m3u8", true},
		{"HTTP://example.com/a.mp4", true},
		{"/etc/passwd", false},
		{"file:///etc/passwd", false},
		{"../../secret.mp4", false},
		{"rtmp://example.com/live", false},
		{"concat:/etc/passwd|/etc/group", false},
		{"https://", false},
		{"", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.address);
		// The "concat" format would let the media source open a list of other files, so it has to
		// be gone even when the address is kept. "looping" shows that harmless settings remain.
		QJsonObject content = objectOf(R"({"settings":{"is_local_file":false,"input_format":"concat",
			"looping":true}})");
		QJsonObject settings = content.value("settings").toObject();
		settings.insert("input", c.address);
		content.insert("settings", settings);
		const QJsonObject media = import("VideoNode", content).value("settings").toObject();
		// A refused address turns the source into a local one with an empty path, so it has
		// nothing to open. An accepted one stays a network source.
		EXPECT_EQ(media.value("is_local_file").toBool(), !c.kept);
		EXPECT_EQ(media.value("input").toString(), c.kept ? QString(c.address) : QString());
		EXPECT_FALSE(media.contains("input_format")) << "a format of its own could read files";
		EXPECT_EQ(media.value("local_file").toString(), QString()) << "the package carries no clip";
		EXPECT_TRUE(media.value("looping").toBool());

		QJsonObject song = objectOf(R"({"is_local_file":false,"title":"t"})");
		song.insert("music", c.address);
		QJsonObject playlist = objectOf(R"({"settings":{},"private_settings":{}})");
		playlist.insert("private_settings", QJsonObject{{"play list", QJsonArray{song}}});
		const QJsonArray songs =
			valueAt(import("MusicPlaylistNode", playlist), "private_settings/play list").toArray();
		// Unlike the media source, which is kept with an empty input, a refused song is removed
		// from the list altogether.
		EXPECT_EQ(songs, c.kept ? QJsonArray{song} : QJsonArray{});
	}
}

TEST_F(SourceNodes, TextKeepsItsFontAndVersion)
{
	OBSDataAutoRelease settings = dataOf(R"({"text":"Hello"})");
	const QJsonObject content = exportData(settings, nullptr, NodeType::TextNode, false);
	// "custom_font" is added on export although the source never had it, and added again on
	// import, so a template without the key gets it too.
	EXPECT_EQ(content.value("settings").toObject(), objectOf(R"({"text":"Hello","custom_font":true})"));
	const QJsonObject out = import("TextNode", objectOf(R"({"settings":{"text":"Hello"},"width":3})"));
	// The source type is written under both "id" and "versioned_id", and unlike for an image, the
	// width is kept.
	EXPECT_EQ(out, objectOf(R"({"id":"text_ft2_source_v2","versioned_id":"text_ft2_source_v2","width":3,
		"settings":{"text":"Hello","custom_font":true}})"));
}

TEST_F(SourceNodes, StructuralSourcesTakeOnlyTheirMembers)
{
	// One content with more keys than any of the nodes takes, so each comparison shows both what
	// is kept and what is dropped.
	const QJsonObject content = objectOf(R"({"sceneId":"s1","width":1,"height":2,"settings":{"a":1},
		"private_settings":{"p":1},"type":7})");
	// The scene source takes its scene id and size; settings, private settings and type are
	// dropped.
	EXPECT_EQ(import("SceneSourceNode", content),
		  objectOf(R"({"sceneId":"s1","width":1,"height":2,"id":"scene"})"));
	// The opposite selection: settings, private settings and type are kept, while the scene id and
	// the size are dropped.
	EXPECT_EQ(import("WidgetNode", content),
		  objectOf(R"({"settings":{"a":1},"private_settings":{"p":1},"type":7,"id":"browser_source"})"));
	// The camera installs as this system's, its Windows device left behind;
	// the game capture has no module here, so its conversion is the node's
	// own.
	VTOBaseNode *camera = manager().node(NodeType::WebcamNode);
	ASSERT_EQ(camera->readConfig(content), 0);
	QJsonObject out;
	camera->writeOutput(out);
	camera->reset();
	// The settings come out as an empty object instead of {"a":1}, while the size is kept.
	EXPECT_EQ(out, objectOf(R"({"width":1,"height":2,"settings":{},"id":"v4l2_input"})"));

	makeFile(inTemplate("ph.png"));
	VTOBaseNode *game = manager().node(NodeType::GameCaptureNode);
	ASSERT_EQ(game->readConfig(objectOf(R"({"placeholderFile":"ph.png","width":640,"height":360.5})")), 0);
	// The output still holds the camera's 1 and 2 as width and height, so 640 and 0 show that both
	// are written anew.
	game->writeOutput(out);
	game->reset();
	EXPECT_EQ(out.value("auto_placeholder_image"), inTemplate("ph.png"));
	EXPECT_EQ(out.value("width"), 640);
	EXPECT_EQ(out.value("height"), 0) << "not an integer";
}

// Template file names come from whoever made the template: only files inside
// its folder are named on installation.
TEST_F(SourceNodes, NamesLeadingOutOfTheTemplateAreEmptied)
{
	// This file really exists two levels above the template folder, so "../../x" is refused for
	// where it leads and not because nothing is there.
	makeFile(QDir(templ).absoluteFilePath("../../x"));
	makeFile(inTemplate("real.png"));
	// Links are judged by their target: two lead outside, one as a file and one as a folder in the
	// middle of a path, and "alias.png" points to a file inside. They are asserted because a link
	// that wasn't created would give the same empty result as one that was refused.
	ASSERT_TRUE(QFile::link("/etc/passwd", inTemplate("evil.png")));
	ASSERT_TRUE(QFile::link(inTemplate("real.png"), inTemplate("alias.png")));
	ASSERT_TRUE(QFile::link("/etc", inTemplate("etc")));
	struct Case {
		const char *name;
		bool kept;
	};
	for (const Case &c :
	     {Case{"../../x", false}, Case{"/etc/passwd", false}, Case{"evil.png", false}, Case{"etc/passwd", false},
	      Case{"missing.png", false}, Case{"alias.png", true}, Case{"real.png", true}}) {
		SCOPED_TRACE(c.name);
		// A link that is kept is named by its own path, so "alias.png" stays "alias.png" and isn't
		// replaced by "real.png".
		const QString expected = c.kept ? inTemplate(c.name) : QString();
		QJsonObject content{{"filename", c.name}};
		EXPECT_EQ(valueAt(import("ImageNode", content), "settings/file"), expected);
		EXPECT_EQ(valueAt(import("VideoNode", content), "settings/local_file"), expected);
		// One object serves four nodes: the slide show reads "files", the gif sticker "file", the
		// VLC source "playlist" and the reaction sticker the private settings.
		const QJsonObject files{
			{"settings", QJsonObject{{"files", QJsonArray{QJsonObject{{"value", c.name}}}},
						 {"file", c.name},
						 {"playlist", QJsonArray{QJsonObject{{"value", c.name}}}}}},
			{"private_settings", QJsonObject{{"landscapeVideo", c.name}}}};
		EXPECT_EQ(valueAt(import("ImageSlideShowNode", files), "settings/files")
				  .toArray()[0]
				  .toObject()
				  .value("value"),
			  expected);
		EXPECT_EQ(valueAt(import("VeltoGiphyNode", files), "settings/file"), expected);
		// Without the address flag the entry counts as a file name, so a refused one stays in the
		// list with an empty value, while a refused address would be removed.
		EXPECT_EQ(valueAt(import("VlcVideoNode", files), "settings/playlist")
				  .toArray()[0]
				  .toObject()
				  .value("value"),
			  expected);
		EXPECT_EQ(valueAt(import("VeltoStickerNode", files), "private_settings/landscapeVideo"), expected);
	}
}

TEST_F(SourceNodes, BrowserExportsNeitherTokensNorKeys)
{
	OBSDataAutoRelease settings = dataOf(R"({"url":"https://h/?token=abc","width":800,"css":"body{}"})");
	// One key is at the top level and one is nested, so the filter has to go through inner objects
	// as well. "uuid" has to survive.
	OBSDataAutoRelease priv = dataOf(R"({"apiKey":"k-123456","uuid":"u","nested":{"access_token":"t-99999"}})");
	const QJsonObject content = exportData(settings, priv, NodeType::WidgetNode, false);
	// Searching the whole serialized text finds a value under whatever key it might have ended up,
	// not only where it was put.
	const QByteArray text = QJsonDocument(content).toJson(QJsonDocument::Compact);
	EXPECT_FALSE(text.contains("abc")) << text.constData();
	EXPECT_FALSE(text.contains("k-123456")) << text.constData();
	EXPECT_FALSE(text.contains("t-99999")) << text.constData();
	// The query is gone and the rest of the address is kept.
	EXPECT_EQ(valueAt(content, "settings/url"), "https://h/");
	EXPECT_EQ(valueAt(content, "settings/width"), 800);
	EXPECT_EQ(valueAt(content, "private_settings/uuid"), "u");
}

// A template may come from anyone: a page or a background it names reaches a
// source only when it is a file of its package or, for a page, a web address;
// the rest is left out and noted for the user.
TEST_F(SourceNodes, PagesAndBackgroundsNameOnlyPackageFilesOrWebAddresses)
{
	makeFile(inTemplate("page.html"));
	makeFile(inTemplate("bg.png"));
	const QString mine = makeFile(work + "/mine.html", "<p>mine</p>");
	// "settings" goes in, "installed" is what has to remain apart from the id, and "leftOut" lists
	// the refused values in the order they are noted.
	struct Case {
		const char *what;
		const char *type;
		QJsonObject settings;
		QJsonObject installed;
		QStringList leftOut;
	};
	// A refused page also has "is_local_file" turned to false, while a refused address or
	// background simply loses its key. With "velto_resource" true the relative path passes
	// unchanged; with false it has to be a file of the template and becomes a full path.
	const Case cases[] = {
		{"a local page of this machine",
		 "WidgetNode",
		 {{"is_local_file", true}, {"local_file", mine}, {"width", 800}},
		 {{"is_local_file", false}, {"width", 800}},
		 {mine}},
		{"a file: address", "WidgetNode", {{"url", "file:///etc/passwd"}}, {}, {"file:///etc/passwd"}},
		{"a path as address", "WidgetNode", {{"url", "/home/u/page.html"}}, {}, {"/home/u/page.html"}},
		{"a page of the package",
		 "WidgetNode",
		 {{"is_local_file", true}, {"local_file", "page.html"}},
		 {{"is_local_file", true}, {"local_file", inTemplate("page.html")}},
		 {}},
		{"a web page",
		 "WidgetNode",
		 {{"url", "https://overlay.example/x"}},
		 {{"url", "https://overlay.example/x"}},
		 {}},
		{"a background of this machine",
		 "VirtualTemplateNode",
		 {{"velto_resource", false}, {"file_path", "/etc/hostname"}, {"image_file_path", "../../x.png"}},
		 {{"velto_resource", false}},
		 {"/etc/hostname", "../../x.png"}},
		{"a background of the package",
		 "VirtualTemplateNode",
		 {{"velto_resource", false}, {"file_path", "bg.png"}},
		 {{"velto_resource", false}, {"file_path", inTemplate("bg.png")}},
		 {}},
		{"a downloaded background",
		 "VirtualTemplateNode",
		 {{"velto_resource", true}, {"file_path", "VeltoCast/resources/virtual/a/bg.png"}},
		 {{"velto_resource", true}, {"file_path", "VeltoCast/resources/virtual/a/bg.png"}},
		 {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		// Taking the list also empties it, so this call discards what earlier imports noted and
		// the last check sees only this case.
		manager().takeLeftOut();
		QJsonObject installed =
			import(c.type, QJsonObject{{"settings", c.settings}}).value("settings").toObject();
		// The import writes the source id into the settings for these nodes; it is removed so the
		// cases needn't repeat it.
		installed.remove("id");
		EXPECT_EQ(installed, c.installed);
		EXPECT_EQ(manager().takeLeftOut(), c.leftOut);
	}
}

// A page of a local file travels in the package by its name.
TEST_F(SourceNodes, BrowserCarriesItsLocalPage)
{
	const QString page = makeFile(work + "/pages/show.html", "<p>show</p>");
	OBSDataAutoRelease settings = obs_data_create();
	obs_data_set_bool(settings, "is_local_file", true);
	obs_data_set_string(settings, "local_file", page.toUtf8().constData());
	// This export runs with copies, unlike the one of a web page, because the local page itself
	// has to be packed. Only its name stays in the settings, without the user's folder.
	const QJsonObject content = exportData(settings, nullptr, NodeType::WidgetNode);
	EXPECT_EQ(valueAt(content, "settings/local_file"), "show.html");
	EXPECT_EQ(packaged(), QStringList{"show.html"});
}
