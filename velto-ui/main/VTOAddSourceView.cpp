/*
 * Shows a modal dialog with two columns of source types and a panel describing the chosen one, and
 * gives back the chosen type id. The constructor builds the widgets, fills the columns and shows a
 * default description. From then on a click on an entry drives everything: it enables OK, scrolls
 * the entry into view and refreshes title, text and picture. Still pictures are decoded on a
 * thread pool and handed back to the view, while animated ones play directly in their own label.
 * The exclusive button group holds the selection, and the result is read from it after the dialog
 * closes.
 */
#include "VTOAddSourceView.h"
#include "VTOBasic.h"

#include "VTOAddSourceItem.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "locale.hpp"
#include "source-type-table.hpp"
#include "vertical-scroll-area.hpp"

#include <host-api/settings.h>
#include <host-api/source-names.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOApngLabel.h>
#include <libwidgetkit/VTOStyle.h>

#include <obs.h>

#include <QButtonGroup>
#include <QDesktopServices>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QThreadPool>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int k_streaming_service_type = 10;
// Button group id of the first capture entry; a second one gets the next number. Ids the group
// hands out itself are negative, so these two cannot collide with them.
constexpr int k_screen_capture_group_id = 5;
// Zero-based place in the base column, so 5 means the sixth entry.
constexpr int k_screen_capture_index = 5;
constexpr int k_desc_text_width = 260;
const char *const k_picture_folder = ":/resource/images/add-source-view/";
// Guide addresses behind the help link, settings like every outside address.
const char *const k_guide_url_ko = "help/spout_guide_ko";
const char *const k_guide_url_en = "help/spout_guide_en";

// Looks the key up in the "VTOAddSourceView" context; a key without a translation comes back as it
// is, so a missing text shows its key.
QString tr_view(const char *key)
{
	return QCoreApplication::translate("VTOAddSourceView", key);
}

// How the description panel shows one picture. The size is in layout units, fileFormat is the
// file's extension and movieFormat the decoder name given to the movie label. The two differ for
// animated PNG, whose files end in "png" but play as "APNG".
struct DescPicture {
	bool animated = false;
	QSize size;
	const char *fileFormat = "png";
	const char *movieFormat = "";
	int bottomMargin = 170;
};

// Kind 0 gives a still picture and any other kind an animated one. Within a kind, keys with their
// own size come first and the last return serves the rest. setSourceDesc also calls this with 0
// when an animated kind has no file of its own.
DescPicture desc_picture(int kind, const QString &key)
{
	if (kind == 0) {
		if (key == QLatin1String("bgm"))
			return {false, {250, 71}, "png", "", 184};
		if (key == QLatin1String("default"))
			return {false, {100, 100}, "png", "", 170};
		return {false, {100, 100}, "svg", "", 170};
	}
	if (key == QLatin1String("giphy"))
		return {true, {140, 126}, "gif", "GIF", 157};
	if (key == QLatin1String("viewercount"))
		return {true, {152, 220}, "png", "APNG", 102};
	if (key == QLatin1String("zibbosponsor"))
		return {true, {224, 126}, "gif", "GIF", 150};
	return {true, {280, 140}, "png", "APNG", 150};
}

// Runs on a pool thread, so it works with QImage and touches no widget. A failed read is logged
// and gives a null image, which the caller checks before showing it.
QImage load_picture(const QString &path, bool svg, const QSize &size)
{
	QImageReader reader(path);
	// Decodes larger than the label, which scales its contents down, so the picture stays sharp on
	// dense screens. An SVG of 100x100 becomes 400x400, and the 250x71 PNG becomes 750x213.
	const double factor = svg ? 4.0 : 3.0;
	const QSize target(int(std::lround(size.width() * factor)), int(std::lround(size.height() * factor)));
	// A vector picture is rendered straight at the target size; scaling it after reading would
	// blur it. Bitmaps are read at their own size and scaled below.
	if (svg)
		reader.setScaledSize(target);
	QImage image = reader.read();
	if (image.isNull()) {
		blog(LOG_WARNING, "add source: picture %s cannot be loaded: %s", qUtf8Printable(path),
		     qUtf8Printable(reader.errorString()));
		return {};
	}
	if (!svg)
		image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
	return image;
}

} // namespace

// The dialog's widgets, filled by build(). The pointers do not own anything: each widget or layout
// belongs to its Qt parent, and the view holds only this struct.
struct VTOAddSourceView::Form {
	QVBoxLayout *verticalLayout = nullptr;
	QFrame *frame_baseSource = nullptr;
	QLabel *label_baseTitle = nullptr;
	VScrollArea *scrollArea = nullptr;
	QWidget *content_baseSource = nullptr;
	QVBoxLayout *verticalLayout_baseSource = nullptr;
	QFrame *frame_veltoSource = nullptr;
	QLabel *label_veltoTitle = nullptr;
	VScrollArea *scrollArea_2 = nullptr;
	QWidget *content_veltoSource = nullptr;
	QVBoxLayout *verticalLayout_veltoSource = nullptr;
	QFrame *frame_desc = nullptr;
	QVBoxLayout *verticalLayout_4 = nullptr;
	QLabel *label_descTitle = nullptr;
	QLabel *label_descContent = nullptr;
	QToolButton *buttonTip = nullptr;
	QLabel *label_descPic = nullptr;
	VTOApngLabel *label_descGif = nullptr;
	QPushButton *buttonOK = nullptr;
	QPushButton *buttonCancel = nullptr;

	static QFrame *panel(const char *name, QWidget *parent)
	{
		auto *frame = new QFrame(parent);
		frame->setObjectName(QLatin1String(name));
		frame->setFrameShape(QFrame::StyledPanel);
		frame->setFrameShadow(QFrame::Raised);
		return frame;
	}

	// One column: a title over a scroll area of entries.
	static void column(QFrame *frame, const char *layoutName, const char *titleLayoutName, QLabel *&title,
			   const char *titleName, const char *titleKey, VScrollArea *&area, const char *areaName,
			   QWidget *&content, const char *contentName, int contentWidth, QVBoxLayout *&entries,
			   const char *entriesName)
	{
		// The widgets made here go back through the reference parameters, so one function fills
		// the members of both columns.
		auto *layout = new QVBoxLayout(frame);
		layout->setObjectName(QLatin1String(layoutName));
		layout->setSpacing(0);
		layout->setContentsMargins(0, 0, 0, 0);
		auto *titleLayout = new QHBoxLayout;
		titleLayout->setObjectName(QLatin1String(titleLayoutName));
		titleLayout->setContentsMargins(15, 0, -1, -1);
		title = new QLabel(tr_view(titleKey), frame);
		title->setObjectName(QLatin1String(titleName));
		titleLayout->addWidget(title);
		layout->addLayout(titleLayout);
		area = new VScrollArea(frame);
		area->setObjectName(QLatin1String(areaName));
		area->setFrameShape(QFrame::NoFrame);
		area->setWidgetResizable(true);
		// Created without a parent because setWidget() below makes the scroll area its owner.
		content = new QWidget;
		content->setObjectName(QLatin1String(contentName));
		content->setGeometry(0, 0, contentWidth, 534);
		entries = new QVBoxLayout(content);
		entries->setObjectName(QLatin1String(entriesName));
		entries->setSpacing(0);
		entries->setContentsMargins(0, 0, 0, 0);
		area->setWidget(content);
		layout->addWidget(area);
	}

	void build(QWidget *root)
	{
		if (root->objectName().isEmpty())
			root->setObjectName(QStringLiteral("VTOAddSourceView"));
		root->resize(984, 588);
		verticalLayout = new QVBoxLayout(root);
		verticalLayout->setSpacing(0);
		verticalLayout->setContentsMargins(0, 0, 0, 0);
		auto *columns = new QHBoxLayout;
		columns->setObjectName(QStringLiteral("horizontalLayout"));
		columns->setSpacing(5);
		columns->setContentsMargins(5, 5, 5, 5);

		frame_baseSource = panel("frame_baseSource", root);
		column(frame_baseSource, "verticalLayout_2", "horizontalLayout_4", label_baseTitle, "label_baseTitle",
		       "sourceMenu.base.title", scrollArea, "scrollArea", content_baseSource, "content_baseSource", 319,
		       verticalLayout_baseSource, "verticalLayout_baseSource");
		frame_veltoSource = panel("frame_veltoSource", root);
		column(frame_veltoSource, "verticalLayout_3", "horizontalLayout_3", label_veltoTitle,
		       "label_veltoTitle", "sourceMenu.velto.title", scrollArea_2, "scrollArea_2", content_veltoSource,
		       "content_veltoSource", 320, verticalLayout_veltoSource, "verticalLayout_veltoSource");

		frame_desc = panel("frame_desc", root);
		frame_desc->setMinimumSize(0, 0);
		verticalLayout_4 = new QVBoxLayout(frame_desc);
		verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
		verticalLayout_4->setSpacing(11);
		// The bottom margin is only a starting value; setSourceDesc replaces it for each picture.
		verticalLayout_4->setContentsMargins(20, 80, 20, 150);
		auto *texts = new QVBoxLayout;
		texts->setObjectName(QStringLiteral("verticalLayout_5"));
		texts->setSpacing(10);
		texts->setContentsMargins(-1, 0, -1, -1);
		label_descTitle = new QLabel(frame_desc);
		label_descTitle->setObjectName(QStringLiteral("label_descTitle"));
		label_descTitle->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
		label_descTitle->setScaledContents(true);
		label_descTitle->setAlignment(Qt::AlignCenter);
		label_descTitle->setWordWrap(true);
		texts->addWidget(label_descTitle, 0, Qt::AlignHCenter);
		label_descContent = new QLabel(frame_desc);
		label_descContent->setObjectName(QStringLiteral("label_descContent"));
		label_descContent->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
		label_descContent->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
		label_descContent->setWordWrap(true);
		texts->addWidget(label_descContent, 0, Qt::AlignHCenter);
		buttonTip = new QToolButton(frame_desc);
		buttonTip->setObjectName(QStringLiteral("buttonTip"));
		buttonTip->setToolButtonStyle(Qt::ToolButtonTextOnly);
		buttonTip->setText(tr_view("source.link"));
		texts->addWidget(buttonTip, 0, Qt::AlignHCenter);
		verticalLayout_4->addLayout(texts);
		// Takes up the spare height, so the texts stay at the top and the picture sits just above
		// the bottom margin.
		verticalLayout_4->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
		label_descPic = new QLabel(frame_desc);
		label_descPic->setObjectName(QStringLiteral("label_descPic"));
		label_descPic->setScaledContents(true);
		label_descPic->setAlignment(Qt::AlignCenter);
		verticalLayout_4->addWidget(label_descPic, 0, Qt::AlignCenter);
		// Shares the place below the texts with label_descPic. setSourceDesc shows exactly one of
		// the two, and a hidden widget takes no room in the layout.
		label_descGif = new VTOApngLabel(frame_desc);
		label_descGif->setObjectName(QStringLiteral("label_descGif"));
		label_descGif->setScaledContents(true);
		label_descGif->setAlignment(Qt::AlignCenter);
		verticalLayout_4->addWidget(label_descGif, 0, Qt::AlignCenter);

		columns->addWidget(frame_baseSource);
		columns->addWidget(frame_veltoSource);
		columns->addWidget(frame_desc);
		columns->setStretch(0, 1);
		columns->setStretch(1, 1);
		columns->setStretch(2, 1);
		verticalLayout->addLayout(columns);

		auto *buttonBox = new QFrame(root);
		buttonBox->setObjectName(QStringLiteral("frame_buttonBox"));
		buttonBox->setFrameShape(QFrame::NoFrame);
		buttonBox->setFrameShadow(QFrame::Raised);
		auto *buttons = new QHBoxLayout(buttonBox);
		buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
		buttons->setSpacing(10);
		buttons->setContentsMargins(0, 0, 30, 0);
		buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
		buttonOK = new QPushButton(tr_view("OK"), buttonBox);
		buttonOK->setObjectName(QStringLiteral("buttonOK"));
		buttonOK->setProperty("useFor", tr_view("Ok"));
		buttons->addWidget(buttonOK);
		buttonCancel = new QPushButton(tr_view("cancel"), buttonBox);
		buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
		buttonCancel->setProperty("useFor", tr_view("Cancel"));
		buttons->addWidget(buttonCancel);
		verticalLayout->addWidget(buttonBox);
	}
};

VTOAddSourceView::VTOAddSourceView(QWidget *parent) : VTODialogView(parent), ui(std::make_unique<Form>())
{
	// The group must exist before loadSourceItems adds entries to it. Being exclusive, it keeps
	// one entry checked once one has been chosen, even across the two columns.
	buttonGroup = new QButtonGroup(this);
	buttonGroup->setExclusive(true);

	vto_set_css(this, {QStringLiteral("VTOAddSourceView")});
	// Everything below that uses ui needs the widgets made here, so this comes before the
	// connections and the loading of entries.
	ui->build(content());
	setWindowTitle(lookup_text("sourceMenu.view.title"));
	setResizeEnabled(false);
	setHasMinButton(false);
	setMoveInContent(true);
	initSize(980, 710);

	// buttonClicked comes from user clicks, not from setChecked(); code that checks an entry
	// itself has to refresh the description too.
	connect(buttonGroup, &QButtonGroup::buttonClicked, this, &VTOAddSourceView::sourceItemChanged);
	connect(ui->buttonOK, &QPushButton::clicked, this, &VTOAddSourceView::okHandler);
	connect(ui->buttonCancel, &QPushButton::clicked, this, [this]() { done(QDialog::Rejected); });
	QScrollBar *leftBar = ui->scrollArea->verticalScrollBar();
	// The column's rounded bottom border is left stale by the last scroll step.
	connect(leftBar, &QScrollBar::valueChanged, this, [this, leftBar](int value) {
		if (value >= leftBar->maximum())
			ui->frame_baseSource->update();
	});

	// The group is still empty at this point, so OK starts disabled until sourceItemChanged
	// enables it.
	ui->buttonOK->setEnabled(buttonGroup->checkedButton() != nullptr);
	loadSourceItems();

	const auto margins = [](QVBoxLayout *layout, VScrollArea *area) {
		layout->setContentsMargins(11, 0, area->verticalScrollBar()->isVisible() ? 4 : 13, 0);
	};
	margins(ui->verticalLayout_baseSource, ui->scrollArea);
	margins(ui->verticalLayout_veltoSource, ui->scrollArea_2);

	// With nothing checked this shows the default description. Its picture is a still one whose
	// path has no language part, so the picture language may be chosen afterwards.
	setSourceDesc(buttonGroup->checkedButton());
	selectImageLanguage();

	connect(ui->buttonTip, &QToolButton::clicked, this, &VTOAddSourceView::openSourceLink);
	const bool korean = vto_velto_get_locale() == QLatin1String("ko-KR");
	// Looked up once per dialog; the link button stays hidden until sourceItemChanged meets an
	// entry with the "spout2" picture.
	m_linkUrl = vto::settings::value(QLatin1String(korean ? k_guide_url_ko : k_guide_url_en));
	ui->buttonTip->hide();
}

VTOAddSourceView::~VTOAddSourceView()
{
	// Waits for queued and running decodes in the destructor's body, before any member is
	// destroyed. Closing the dialog can therefore take as long as the decodes still outstanding.
	m_pictureDecoders.waitForDone();
}

// Blocks in a nested event loop until the dialog closes. An empty string means it was cancelled,
// so callers must test for that before creating a source.
QString VTOAddSourceView::ChooseSourceType(QWidget *parent)
{
	VTOAddSourceView view(parent);
	return view.exec() == QDialog::Accepted ? view.selectedSourceId() : QString();
}

QString VTOAddSourceView::selectedSourceId() const
{
	// Without a checked button the cast gets null and yields null, and the id is empty.
	const auto *item = qobject_cast<const VTOAddSourceItem *>(buttonGroup->checkedButton());
	return item ? item->id() : QString();
}

void VTOAddSourceView::loadSourceItems()
{
	// Both capture types start as not installed. Further down an entry is added only for a type
	// whose flag is true after get_grouped_source_types.
	SourceTypeFlags extra{{QString::fromLatin1(k_screen_capture_type), false},
			      {QString::fromLatin1(k_region_capture_type), false}};
	QList<QStringList> groups;
	QStringList others;
	get_grouped_source_types(groups, others, extra);

	// The dialog is only a first parent; the sorting loop below moves the entries into their
	// column. With the default id of -1 the group picks a free negative id itself.
	const auto add = [this](const QString &id, const QString &name, int groupId = -1) {
		auto *item = new VTOAddSourceItem(id, name, false, this);
		buttonGroup->addButton(item, groupId);
	};
	for (const QStringList &group : groups) {
		for (const QString &id : group) {
			if (id == QLatin1String("velto_zibbo_sponsor")) {
				// The sponsor entry is left out when no platform of this service type exists.
				// okHandler makes a further check for the same type before accepting it.
				if (VTOPlatformApi::instance()
					    ->getExistedPlatformsByType(k_streaming_service_type)
					    .empty())
					continue;
			}
			const QString name = id == QLatin1String("scene")
						     ? lookup_text("Basic.Scene")
						     : vto_source_get_display_name(id.toUtf8().constData());
			add(id, name);
		}
	}
	for (const QString &id : others)
		add(id, QString::fromUtf8(obs_source_get_display_name(id.toUtf8().constData())));
	add(QStringLiteral("group"), lookup_text("Group"));
	// Ids are given in the order installed types are met: with both installed they get 5 and 6,
	// with only one it gets 5 whichever it is.
	int groupId = k_screen_capture_group_id;
	for (const auto &[id, installed] : extra) {
		if (installed)
			add(id, QString::fromUtf8(obs_source_get_display_name(id.toUtf8().constData())), groupId++);
	}

	// Sorts the finished entries into the columns. It walks the group, so an entry must have been
	// added there to be placed, and each column keeps the order of adding.
	for (QAbstractButton *button : buttonGroup->buttons()) {
		auto *item = qobject_cast<VTOAddSourceItem *>(button);
		const QString id = item->id();
		// This type stays in the group but is hidden and put in no column. It keeps the dialog as
		// parent and has no column area, which sourceItemChanged allows for.
		if (id == QLatin1String("velto_chat_source")) {
			item->hide();
			continue;
		}
		const bool pair =
			id == QLatin1String(k_screen_capture_type) || id == QLatin1String(k_region_capture_type);
		// An id containing "velto" goes to the second column, except for the capture pair, which
		// belongs to the base column whatever its ids contain.
		if (id.contains(QLatin1String("velto")) && !pair) {
			item->setParent(ui->content_veltoSource);
			ui->verticalLayout_veltoSource->addWidget(item);
			item->setColumnArea(ui->scrollArea_2);
		} else {
			item->setParent(ui->content_baseSource);
			ui->verticalLayout_baseSource->addWidget(item);
			item->setColumnArea(ui->scrollArea);
		}
	}

	// The screen capture is sixth and the region capture seventh.
	for (int id : {k_screen_capture_group_id + 1, k_screen_capture_group_id}) {
		// The higher id is moved first, because the second insertion at the same index pushes it
		// one down. With eight other entries, button 6 goes to index 5, then button 5 goes to
		// index 5 and button 6 ends at index 6. An id nobody holds gives null and is skipped.
		QAbstractButton *button = buttonGroup->button(id);
		if (!button)
			continue;
		QVBoxLayout *column = ui->verticalLayout_baseSource;
		// Taken out before counting, so the index below is measured on the remaining entries and a
		// short column gets the button at its end.
		column->removeWidget(button);
		column->insertWidget(
			column->count() < k_screen_capture_index ? column->count() : k_screen_capture_index, button);
	}

	// The stretching spacers come last: they press the entries to the top, and added earlier they
	// would be counted as entries when the capture pair is placed.
	ui->verticalLayout_veltoSource->addItem(
		new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::MinimumExpanding));
	ui->verticalLayout_baseSource->addItem(
		new QSpacerItem(0, 15, QSizePolicy::Expanding, QSizePolicy::MinimumExpanding));
}

// Only a language listed in m_languages is taken over; for another one m_imageLanguage keeps its
// value. setSourceDesc builds the names of animated pictures from it.
void VTOAddSourceView::selectImageLanguage()
{
	const QString language = vto_get_current_language_short_str();
	if (m_languages.contains(language))
		m_imageLanguage = language;
}

void VTOAddSourceView::sourceItemChanged(QAbstractButton *button)
{
	auto *item = qobject_cast<VTOAddSourceItem *>(button);
	if (!item)
		return;
	// Never disabled again, since a click cannot leave an exclusive group without a checked entry.
	ui->buttonOK->setEnabled(true);
	if (item->columnArea())
		item->columnArea()->ensureWidgetVisible(item, 50, 50);
	ui->buttonTip->setVisible(item->pictureKey() == QLatin1String("spout2"));
	setSourceDesc(item);
}

// Gives the label the fixed text width and the height its wrapped text needs. The work is queued,
// so font and text are read when it runs: after two quick selections both calls measure the latest
// text. The guard covers a label deleted in between.
void VTOAddSourceView::fitLabel(QLabel *label)
{
	QPointer<QLabel> guarded(label);
	QMetaObject::invokeMethod(
		this,
		[guarded]() {
			if (!guarded)
				return;
			const QRect bounds = QFontMetrics(guarded->font())
						     .boundingRect(QRect(0, 0, k_desc_text_width, 0), Qt::TextWordWrap,
								   guarded->text());
			guarded->setFixedSize(k_desc_text_width, bounds.height());
			guarded->adjustSize();
		},
		Qt::QueuedConnection);
}

// Fills the description panel for an entry; null, or a button that is not an entry, gives the
// default texts and picture.
void VTOAddSourceView::setSourceDesc(QAbstractButton *button)
{
	// Stopped first, because the movie label may be hidden or given another file below.
	ui->label_descGif->stop();
	QString key = QStringLiteral("default");
	QString title = tr_view("sourceMenu.default.item.title");
	QString descKey = key;
	int kind = 0;
	if (const auto *item = qobject_cast<const VTOAddSourceItem *>(button)) {
		kind = source_type_desc_kind(item->id());
		key = item->pictureKey();
		title = item->displayName();
		descKey = key;
		// The two capture types share the picture key "monitor" but have their own texts: the full
		// screen one reads "sourceMenu.monitorFull.item.desc", the region one
		// "sourceMenu.monitorPart.item.desc". Only descKey changes, so the picture stays common.
		if (key == QLatin1String("monitor")) {
			if (item->id() == QLatin1String(k_screen_capture_type))
				descKey = key + QStringLiteral("Full");
			else if (item->id() == QLatin1String(k_region_capture_type))
				descKey = key + QStringLiteral("Part");
		}
	}

	ui->label_descTitle->setText(title);
	// Kept in a named variable so the bytes outlive the constData() pointer used on the next line.
	const QByteArray descText = QStringLiteral("sourceMenu.%1.item.desc").arg(descKey).toUtf8();
	ui->label_descContent->setText(tr_view(descText.constData()));
	fitLabel(ui->label_descTitle);
	fitLabel(ui->label_descContent);

	DescPicture picture = desc_picture(kind, key);
	const QString folder = QString::fromLatin1(k_picture_folder);
	// A kind without an animation of its own shows its still picture.
	if (picture.animated &&
	    !QFile::exists(folder + QStringLiteral("%1.%2").arg(key, QLatin1String(picture.fileFormat))) &&
	    !QFile::exists(folder +
			   QStringLiteral("%1_%2.%3").arg(key, m_imageLanguage, QLatin1String(picture.fileFormat))))
		picture = desc_picture(0, key);
	// Only the bottom margin changes, which moves the picture up or down: 184 for "bgm", 102 for
	// the taller "viewercount".
	QMargins margins = ui->verticalLayout_4->contentsMargins();
	margins.setBottom(picture.bottomMargin);
	ui->verticalLayout_4->setContentsMargins(margins);
	ui->label_descPic->setVisible(!picture.animated);
	ui->label_descGif->setVisible(picture.animated);

	const QString format = QString::fromLatin1(picture.fileFormat);
	if (!picture.animated) {
		ui->label_descPic->setFixedSize(picture.size);
		// Empties the label at once, so the previous source's picture does not stand under the new
		// title while decoding runs, or stay there when it fails.
		ui->label_descPic->clear();
		loadStillPicture(folder + QStringLiteral("ic-addsource-%1.%2").arg(key, format), picture.size);
		return;
	}
	ui->label_descGif->setFixedSize(picture.size);
	// A picture for the chosen language wins over the common one: for "giphy" and the language
	// "en", "giphy_en.gif" is tried before "giphy.gif".
	QString path = folder + QStringLiteral("%1_%2.%3").arg(key, m_imageLanguage, format);
	if (!QFile::exists(path))
		path = folder + QStringLiteral("%1.%2").arg(key, format);
	if (ui->label_descGif->setFileName(path, QByteArray(picture.movieFormat)))
		ui->label_descGif->start();
}

// Starts decoding and returns at once; the picture appears later, if the view still exists and no
// newer still picture was asked for.
void VTOAddSourceView::loadStillPicture(const QString &path, const QSize &size)
{
	const vto::QObjectPtr<VTOAddSourceView> guarded(this);
	// A slower earlier picture must not replace the one asked for last.
	const quint64 serial = ++m_pictureSerial;
	const bool svg = path.endsWith(QLatin1String(".svg"));
	// Decoding runs off the UI thread as an image; only the UI thread makes the pixmap.
	m_pictureDecoders.start([guarded, serial, path, svg, size]() {
		// Spares the decoding when the view went away while the task was waiting in the pool.
		if (!guarded)
			return;
		QImage image = load_picture(path, svg, size);
		VTOAddSourceView *view = guarded.get();
		if (!view)
			return;
		vto_async_invoke(view, [guarded, serial, path, image = std::move(image)]() {
			VTOAddSourceView *self = guarded.get();
			// With A asked for as 1 and B as 2, a late A finds 1 against 2 and is dropped. The
			// member is changed and compared only in the view's own thread; the pool task carries
			// just a copy of the number. A null image leaves the label empty.
			if (!self || image.isNull() || serial != self->m_pictureSerial)
				return;
			self->ui->label_descPic->setProperty("picturePath", path);
			self->ui->label_descPic->setPixmap(QPixmap::fromImage(image));
		});
	});
}

// For the sponsor source the dialog closes only once its addresses were obtained. Otherwise it
// stays open with the selection kept, so the user can try again or pick another type.
void VTOAddSourceView::okHandler()
{
	if (selectedSourceId() == QLatin1String("velto_zibbo_sponsor")) {
		VTOBasic *studio = VTOBasic::instance();
		if (!studio || !studio->bSuccessGetZibboSourceUrl(this)) {
			blog(LOG_INFO, "add source: no donation addresses for the sponsor source");
			return;
		}
	}
	done(QDialog::Accepted);
}

void VTOAddSourceView::openSourceLink()
{
	QDesktopServices::openUrl(QUrl(m_linkUrl));
}
