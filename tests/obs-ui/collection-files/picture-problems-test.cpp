// Sources that show nothing say why, in the sources list and in their
// properties: a damaged picture, a picture over the size bound (refused, not
// decoded), a missing file, and a source of a type no module provides, which
// is kept with its data.

#include "collection-files/collection-files-fixture.hpp"

#include "picture-guard.hpp"
#include "source-tree-item.hpp"
#include "source-tree.hpp"
#include "window-basic-properties.hpp"

#include <QImage>
#include <QLabel>

#include <zlib.h>

namespace startup_test {
namespace {

// Most significant byte first, as PNG stores its numbers: 9000 is 0x2328 and gives 00 00 23 28.
// The explicit length is needed because the bytes may be zero and have no terminator.
QByteArray be32(quint32 v)
{
	const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
	return QByteArray(bytes, 4);
}

// Appends one PNG chunk. The length counts the data alone, while the checksum covers type and data
// together. For the empty IEND the length is 0 and the checksum is that of its four letters.
void put_chunk(QByteArray &png, const char *type, const QByteArray &data)
{
	png += be32(quint32(data.size()));
	const QByteArray typed = QByteArray(type) + data;
	png += typed;
	png += be32(quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))));
}

// A whole, black RGB picture of that size, its rows deflated as they come:
// small on disk, `width` x `height` pixels once decoded.
QByteArray blackPng(int width, int height)
{
	QByteArray png("\x89PNG\r\n\x1a\n", 8);
	QByteArray header;
	header += be32(quint32(width)) + be32(quint32(height));
	// 8 bits per channel, colour type RGB, then three zeros for the default compression, filter
	// and no interlacing. The length is given because a plain string would end at the first zero.
	header += QByteArray("\x08\x02\x00\x00\x00", 5);
	put_chunk(png, "IHDR", header);

	z_stream stream{};
	deflateInit(&stream, 9);
	// One filter byte, 0 for none, then three bytes per pixel: 27001 bytes at a width of 9000. The
	// same row is fed in every time, so the roughly 243 MB of raw picture are never held in
	// memory.
	const QByteArray row(1 + 3 * width, '\0');
	QByteArray deflated;
	char out[1 << 16];
	// Runs height + 1 times: the extra pass brings no input and only tells zlib to finish the
	// stream.
	for (int y = 0; y <= height; ++y) {
		const bool last = y == height;
		stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
		stream.avail_in = last ? 0 : uInt(row.size());
		// A completely filled output buffer may mean that zlib holds more, so it is called again
		// until some space is left over.
		do {
			stream.next_out = reinterpret_cast<Bytef *>(out);
			stream.avail_out = sizeof(out);
			deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
			// Only the part just written is kept: with 65000 of the 65536 bytes still free, 536
			// are appended.
			deflated.append(out, qsizetype(sizeof(out) - stream.avail_out));
		} while (stream.avail_out == 0);
	}
	deflateEnd(&stream);
	put_chunk(png, "IDAT", deflated);
	put_chunk(png, "IEND", {});
	return png;
}

QJsonObject imageSource(const char *name, const QString &file)
{
	return {{"id", "image_source"},
		{"versioned_id", "image_source"},
		{"name", name},
		{"settings", QJsonObject{{"file", file}}}};
}

class PictureProblemsTest : public CollectionFilesTest {
protected:
	void SetUp() override
	{
		CollectionFilesTest::SetUp();
		pictures = vto::test::makeTempDir("pictures");
		// The width of 64 is used later as the sign that this picture has really been loaded.
		QImage good(64, 32, QImage::Format_RGB32);
		good.fill(Qt::green);
		ASSERT_TRUE(good.save(pictures + "/good.png"));
		const QByteArray whole = vto::test::readFile(pictures + "/good.png");
		// Two thirds of the file keep the PNG signature but lose the end, so it looks like a
		// picture and fails while being read.
		ASSERT_TRUE(vto::test::writeFile(pictures + "/cut.png", whole.left(whole.size() * 2 / 3)));
		// 81 million pixels: within a texture's side, over the pixels' bound.
		ASSERT_TRUE(vto::test::writeFile(pictures + "/huge.png", blackPng(9000, 9000)));
	}

	// A saved collection with one scene showing five sources. Scene items refer to their sources
	// by name, so both lists must use the same names. The file gone.png is never written, and no
	// module registers the type "Ghost".
	QByteArray collection() const
	{
		QJsonArray items;
		int id = 0;
		for (const char *name : {"Good", "Cut", "Huge", "Gone", "Ghostly"})
			items.append(QJsonObject{{"name", name}, {"id", ++id}, {"visible", true}});
		// After the loop id is 5, the last one given out, so the counter agrees with the items'
		// ids.
		const QJsonObject scene{{"id", "scene"},
					{"versioned_id", "scene"},
					{"name", "Pictures"},
					{"settings", QJsonObject{{"id_counter", id}, {"items", items}}}};
		const QJsonObject ghost{{"id", "Ghost"},
					{"versioned_id", "Ghost"},
					{"name", "Ghostly"},
					{"settings", QJsonObject{{"haunts", "the attic"}}}};
		const QJsonObject root{{"name", "Pics"},
				       {"current_scene", "Pictures"},
				       {"current_program_scene", "Pictures"},
				       {"scene_order", QJsonArray{QJsonObject{{"name", "Pictures"}}}},
				       {"sources", QJsonArray{scene, imageSource("Good", pictures + "/good.png"),
							      imageSource("Cut", pictures + "/cut.png"),
							      imageSource("Huge", pictures + "/huge.png"),
							      imageSource("Gone", pictures + "/gone.png"), ghost}}};
		return QJsonDocument(root).toJson();
	}

	// Finds the row by its source's name, or returns null. Rows without a scene item are skipped
	// before their source is asked for.
	SourceTreeItem *row(const char *name) const
	{
		for (SourceTreeItem *item : window()->SourceList()->findChildren<SourceTreeItem *>())
			if (item->GetSceneItem() &&
			    strcmp(obs_source_get_name(obs_sceneitem_get_source(item->GetSceneItem())), name) == 0)
				return item;
		return nullptr;
	}
	// What the row tells, empty when it tells nothing.
	QString rowSays(const char *name) const
	{
		// isVisibleTo asks whether the label would show if the row did, so the answer does not
		// depend on the row being on screen. A missing row also gives an empty text, which is why
		// the test first waits for a row to exist.
		SourceTreeItem *item = row(name);
		return item && item->ProblemLabel() && item->ProblemLabel()->isVisibleTo(item)
			       ? item->ProblemLabel()->toolTip()
			       : QString();
	}

	QString pictures;
};

TEST_F(PictureProblemsTest, EachSourceThatShowsNothingSaysWhyInTheListAndItsProperties)
{
	startWith({{"Pics", collection()}}, "Pics");
	ASSERT_FALSE(HasFatalFailure());
	ASSERT_TRUE(PictureGuard::active()) << "the engine's picture source passes the guard";
	ASSERT_TRUE(vto::test::waitUntil([&] { return row("Ghostly") != nullptr; }, 10s));

	const QString huge = "The picture " + pictures +
			     "/huge.png is 9000 × 9000 pixels and is not loaded: a picture can have at most 16384 "
			     "pixels a side and 67 million pixels.";
	// An empty text stands for a source without a problem: its row is silent and the label in its
	// properties is hidden.
	const struct {
		const char *name;
		QString says;
	} rows[] = {
		{"Good", {}},
		{"Cut",
		 "The picture " + pictures + "/cut.png could not be loaded: the file is damaged or is no picture."},
		{"Huge", huge},
		{"Gone", "The file " + pictures + "/gone.png is missing."},
		{"Ghostly", "Not available: no plug-in of this installation provides the source type \"Ghost\". Its "
			    "settings are kept."},
	};
	for (const auto &r : rows) {
		SCOPED_TRACE(r.name);
		EXPECT_EQ(rowSays(r.name), r.says);
		OBSSourceAutoRelease source = obs_get_source_by_name(r.name);
		ASSERT_TRUE(source);
		// Held by a unique_ptr, so each properties window is destroyed before the next source's is
		// opened.
		auto properties = std::make_unique<OBSBasicProperties>(window(), OBSSource(source.Get()));
		properties->show();
		EXPECT_EQ(properties->ProblemLabel()->isVisibleTo(properties.get()), !r.says.isEmpty());
		if (!r.says.isEmpty()) {
			EXPECT_EQ(properties->ProblemLabel()->text(), r.says);
		}
	}

	// The huge picture was never decoded, and keeps its file.
	OBSSourceAutoRelease refused = obs_get_source_by_name("Huge");
	// A width of 0 shows that the source has no picture to draw.
	EXPECT_EQ(obs_source_get_width(refused), 0u);
	{
		OBSDataAutoRelease settings = obs_source_get_settings(refused);
		EXPECT_EQ(QString::fromUtf8(obs_data_get_string(settings, "file")), pictures + "/huge.png");
	}
	// A picture within the bounds in its place loads, and the row says nothing.
	{
		// Only the file is set here; an update merges into the source's existing settings and does
		// not replace them.
		OBSDataAutoRelease change = obs_data_create();
		obs_data_set_string(change, "file", (pictures + "/good.png").toUtf8().constData());
		obs_source_update(refused, change);
	}
	// Loading and the row's text may both lag behind the update, so each is waited for.
	EXPECT_TRUE(vto::test::waitUntil([&] { return obs_source_get_width(refused) == 64u; }, 10s));
	EXPECT_TRUE(vto::test::waitUntil([&] { return rowSays("Huge").isEmpty(); }, 10s));

	// What no module provides is saved with the data it came with.
	window()->SaveProjectImmediately();
	const QJsonObject saved = QJsonDocument::fromJson(vto::test::readFile(pathOf("Pics"))).object();
	// Stays false if the source is absent from the saved file as well as if its settings were
	// lost, so one check covers both.
	bool ghostKept = false;
	for (const QJsonValue &value : saved.value("sources").toArray())
		if (value.toObject().value("name") == "Ghostly")
			ghostKept = value.toObject().value("settings").toObject().value("haunts") == "the attic";
	EXPECT_TRUE(ghostKept);
}

} // namespace
} // namespace startup_test
