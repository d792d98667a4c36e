// The play-list model of the background-music dock, without a view.

#include "music/VTOBgmItemViewModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace bgm_model_test {

// Without a title the address serves as one, so titles() can tell the rows apart. Only the cut of
// the given type gets an address.
VTOBgmItemData song(const QString &url, int type, const QString &title = {})
{
	VTOBgmItemData data;
	data.title = title.isEmpty() ? url : title;
	data.duration_type = type;
	data.setUrl(url, type);
	return data;
}

// The rows from top to bottom, reduced to what the tests compare.
QStringList titles(const VTOBgmItemViewModel &model)
{
	QStringList out;
	for (const VTOBgmItemData &data : model.GetData())
		out.append(data.title);
	return out;
}

using Role = VTOBgmItemViewModel::Roles;

TEST(BgmItemViewModel, RolesReadAndWriteTheRowsStatesWithoutChangeNotices)
{
	VTOBgmItemViewModel model;
	model.InsertFront(QList<VTOBgmItemData>{song("a.mp3", 0), song("b.mp3", 3)});
	// Attached after the rows are in, so it sees only what setData() causes.
	QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
	const QModelIndex first = model.index(0, 0);

	// The check gets the record as the model holds it after the write, not the value that was
	// passed in.
	struct Case {
		const char *name;
		int role;
		QVariant value;
		std::function<void(const VTOBgmItemData &)> check;
	};
	// The order matters, as all cases write to the same row. "playing leaves it" finds the row
	// disabled by the case before it, and "unconvertible status" finds it hovered, so Normal there
	// means the bad value reset it. "normal enables" passes a plain int 0, which has to be read as
	// the enum value.
	const Case cases[] = {
		{"invalid disables", Role::MediaStatusRole, QVariant::fromValue(MediaStatus::Invalid),
		 [](const VTOBgmItemData &d) {
			 EXPECT_EQ(d.mediaStatus, MediaStatus::Invalid);
			 EXPECT_TRUE(d.is_disable);
		 }},
		{"playing leaves it", Role::MediaStatusRole, QVariant::fromValue(MediaStatus::Playing),
		 [](const VTOBgmItemData &d) {
			 EXPECT_EQ(d.mediaStatus, MediaStatus::Playing);
			 EXPECT_TRUE(d.is_disable);
		 }},
		{"normal enables", Role::MediaStatusRole, QVariant(0),
		 [](const VTOBgmItemData &d) {
			 EXPECT_EQ(d.mediaStatus, MediaStatus::Normal);
			 EXPECT_FALSE(d.is_disable);
		 }},
		{"drop marker", Role::DropIndicatorRole, QVariant::fromValue(DropIndicator::BelowItem),
		 [](const VTOBgmItemData &d) { EXPECT_EQ(d.dropIndicator, DropIndicator::BelowItem); }},
		{"forced hover", Role::RowStatusRole, QVariant::fromValue(RowStatus::Hovered),
		 [](const VTOBgmItemData &d) { EXPECT_EQ(d.rowStatus, RowStatus::Hovered); }},
		{"unconvertible status", Role::RowStatusRole, QVariant("x"),
		 [](const VTOBgmItemData &d) { EXPECT_EQ(d.rowStatus, RowStatus::Normal); }},
		{"cover", Role::CoverPathRole, QVariant("/tmp/c.png"),
		 [](const VTOBgmItemData &d) { EXPECT_EQ(d.cover_path, "/tmp/c.png"); }},
		{"whole record", Role::BgmItemDataRole, QVariant::fromValue(song("c.mp3", 1, "c")),
		 [](const VTOBgmItemData &d) { EXPECT_EQ(d.url_30s, "c.mp3"); }},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_TRUE(model.setData(first, c.value, c.role));
		c.check(model.Get(0));
	}
	// The last case replaced the whole record, so the states are those of a new song and nothing
	// written earlier remains.
	EXPECT_EQ(model.data(first, Role::MediaStatusRole).value<MediaStatus>(), MediaStatus::Normal);
	// The cover can be written through its role but not read through it: even an empty path would
	// come back as a valid QVariant.
	EXPECT_FALSE(model.data(first, Role::CoverPathRole).isValid());
	EXPECT_FALSE(model.data(first, Qt::DisplayRole).isValid());
	// A view therefore learns nothing from these writes and has to be told to repaint in some
	// other way.
	EXPECT_EQ(changed.count(), 0);
	EXPECT_FALSE(model.setData(first, 1, Qt::DisplayRole));
	EXPECT_FALSE(model.flags(first).testFlag(Qt::ItemIsSelectable));
	EXPECT_TRUE(model.supportedDropActions().testFlag(Qt::MoveAction));
}

// Indexes of any row, as a view may hold them.
struct OpenModel : VTOBgmItemViewModel {
	// createIndex() is protected and checks no range, so this can make an index for a row that
	// does not exist.
	QModelIndex at(int row) const { return createIndex(row, 0); }
};

TEST(BgmItemViewModel, RowsOutsideTheListReadEmptyAndARecordPastTheEndIsAppended)
{
	OpenModel model;
	// The model is still empty, so row 0 is already outside it.
	const QModelIndex none = model.at(0);
	// A type of -1 marks the default record, which Get() gives for a row that is not there.
	EXPECT_EQ(model.Get(0).duration_type, -1);
	EXPECT_FALSE(model.data(none, Role::BgmItemDataRole).isValid());
	EXPECT_FALSE(model.data(none, Role::MediaStatusRole).isValid());
	// These two roles answer a bool false where the two above answer an invalid value. A caller
	// that tests isValid() would take it for a real status.
	for (int role : {int(Role::DropIndicatorRole), int(Role::RowStatusRole)}) {
		const QVariant value = model.data(none, role);
		EXPECT_EQ(value.metaType(), QMetaType::fromType<bool>()) << role;
		EXPECT_FALSE(value.toBool()) << role;
	}
	// Status writes outside the rows are ignored but answered true.
	EXPECT_TRUE(model.setData(none, QVariant::fromValue(MediaStatus::Invalid), Role::MediaStatusRole));
	EXPECT_EQ(model.Count(), 0);

	model.InsertFront(QList<VTOBgmItemData>{song("a.mp3", 0), song("b.mp3", 0)});
	// Row 5 of two rows lands as row 2.
	EXPECT_TRUE(model.setData(model.at(5), QVariant::fromValue(song("c.mp3", 0)), Role::BgmItemDataRole));
	EXPECT_EQ(titles(model), (QStringList{"a.mp3", "b.mp3", "c.mp3"}));
	// Only rows past the end are appended; a negative one is refused and the list stays at three.
	EXPECT_FALSE(model.setData(model.at(-1), QVariant::fromValue(song("d.mp3", 0)), Role::BgmItemDataRole));
	EXPECT_EQ(model.Count(), 3);
	// A value that is no record becomes a default record.
	EXPECT_TRUE(model.setData(model.index(0, 0), QVariant(42), Role::BgmItemDataRole));
	// The song that was in row 0 is gone, its type 0 replaced by the default -1.
	EXPECT_EQ(model.Get(0).duration_type, -1);
}

TEST(BgmItemViewModel, InsertingAtTheFrontKeepsTheOrderWithOneNoticeEach)
{
	VTOBgmItemViewModel model;
	// A row that is already there shows that the new ones land before it.
	model.InsertFront(song("x.mp3", 0));
	QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
	model.InsertFront(QList<VTOBgmItemData>{song("a.mp3", 0), song("b.mp3", 0), song("c.mp3", 0)});
	EXPECT_EQ(titles(model), (QStringList{"a.mp3", "b.mp3", "c.mp3", "x.mp3"}));
	// Three notices at row 0 that end in the order a, b, c mean the list goes in from its end: c
	// first, then b above it, then a.
	ASSERT_EQ(inserted.count(), 3);
	for (const QList<QVariant> &args : inserted) {
		// Arguments 1 and 2 are the first and last row of the insertion; equal values mean one row
		// at a time.
		EXPECT_EQ(args.at(1).toInt(), 0);
		EXPECT_EQ(args.at(2).toInt(), 0);
	}
}

TEST(BgmItemViewModel, RemoveTakesOnlyTheSongOfThatCut)
{
	VTOBgmItemViewModel model;
	// Two rows share an address and differ only in the cut, so the address alone cannot say which
	// to take.
	model.InsertFront(
		QList<VTOBgmItemData>{song("a.mp3", 3, "full"), song("a.mp3", 2, "sixty"), song("b.mp3", 2, "other")});
	QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
	// Both address and type have to match: "sixty" goes, while "full" keeps its place although it
	// has the same address.
	model.Remove("a.mp3", 2);
	EXPECT_EQ(titles(model), (QStringList{"full", "other"}));
	// Neither call finds a row: no a.mp3 has type 1, and addresses are compared with upper and
	// lower case kept apart.
	model.Remove("a.mp3", 1);
	model.Remove("A.mp3", 3);
	EXPECT_EQ(titles(model), (QStringList{"full", "other"}));
	// A call that finds nothing must not announce a removal either.
	EXPECT_EQ(removed.count(), 1);
}

} // namespace bgm_model_test
