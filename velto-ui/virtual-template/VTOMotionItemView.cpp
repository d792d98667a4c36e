/*
 * Draws one background tile and recycles tiles through a process-wide pool. A tile from acquire
 * starts at 1x1 and asks for no pixmaps; setImageSize gives it a real size and sends the request
 * to the file manager. The answer comes back through thumbnailProcessFinished and is kept if the
 * tile is still in use for the same item. release detaches the tile and puts it back among the
 * idle ones, and freeCache empties the pool after stopping the manager's threads. The pool lists
 * have no lock, so acquire, release and freeCache belong on the UI thread.
 */
#include "VTOMotionItemView.h"

#include "VTOMotionFileManager.h"

#include <host-api/host-api.h>
#include <libbasekit/basekit.h>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QSet>
#include <QSvgRenderer>
#include <QThread>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

// Tiles made in one piece by preallocate, freed together.
struct Block {
	// The outer pointer owns the vector and the vector owns the tiles, so dropping a Block deletes
	// its tiles wherever else they are listed.
	std::unique_ptr<std::vector<std::unique_ptr<VTOMotionItemView>>> tiles;
};

// Never destroyed with the statics: tiles are widgets and go only while the
// application object still exists, through the registered clean-up.
QList<VTOMotionItemView *> &freePool()
{
	static auto *pool = new QList<VTOMotionItemView *>;
	return *pool;
}

std::vector<Block> &blocks()
{
	static auto *list = new std::vector<Block>;
	return *list;
}

// Tiles owned by a Block. freeCache looks here before it deletes an idle tile, because a block
// tile deleted on its own would be deleted again with its block.
QSet<const VTOMotionItemView *> &blockTiles()
{
	static auto *set = new QSet<const VTOMotionItemView *>;
	return *set;
}

bool onMainThread()
{
	// Also false when there is no application object, so preallocate creates no widget before it
	// exists or after it is gone.
	QCoreApplication *app = QCoreApplication::instance();
	return app && QThread::currentThread() == app->thread();
}

} // namespace

VTOMotionItemView::VTOMotionItemView(QWidget *parent) : QLabel(parent), form_(std::make_unique<Form>())
{
	setVisible(false);
	if (objectName().isEmpty())
		setObjectName(QStringLiteral("VTOMotionItemView"));
	resize(722, 376);
	setCursor(Qt::ArrowCursor);
	form_->verticalLayout = new QVBoxLayout(this);
	form_->verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	form_->verticalLayout->setSpacing(0);
	form_->horizontalLayout_2 = new QHBoxLayout;
	form_->horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
	form_->horizontalLayout_2->setSpacing(0);
	form_->closeButton = new QPushButton(this);
	form_->closeButton->setObjectName(QStringLiteral("closeButton"));
	form_->horizontalLayout_2->addWidget(form_->closeButton, 0, Qt::AlignRight | Qt::AlignTop);
	form_->verticalLayout->addLayout(form_->horizontalLayout_2);
	setWindowTitle(QString::fromUtf8(vto_translate("ToolBox")));
	setText(QString());
	form_->closeButton->setText(QString());

	installEventFilter(this);
	form_->closeButton->hide();
	form_->verticalLayout->setContentsMargins(0, 4, 4, 0);
	setProperty("showHandCursor", true);
	// Kept for the process by the pool, as a singleton is.
	setProperty("vtoPooledView", true);
	// item_ is read at the moment of the click, so a recycled tile reports the item it shows now,
	// not the one it was built for.
	connect(form_->closeButton, &QPushButton::clicked, this, [this] { emit deleteFileButtonClicked(item_); });
}

VTOMotionItemView::~VTOMotionItemView() = default;

QPushButton *VTOMotionItemView::closeButton() const
{
	return form_->closeButton;
}

void VTOMotionItemView::requestThumbnail(const QSize &size)
{
	VTOMotionFileManager::instance()->requestThumbnail(this, item_, size, 4.0, style_);
}

void VTOMotionItemView::setItemData(const MotionData &data, bool style)
{
	// Both fields are stored before the request because requestThumbnail reads them.
	style_ = style;
	item_ = data;
	// setFixedSize also sets the minimum size, so this is false for a tile still at 1x1 and no
	// pixmaps are built for a size nobody will see.
	if (minimumWidth() >= 2 && minimumHeight() >= 2)
		requestThumbnail(size());
}

void VTOMotionItemView::setSelected(bool selected)
{
	selected_ = selected;
	update();
}

void VTOMotionItemView::setMotionBadgeHidden(bool hidden)
{
	motionBadge_ = !hidden;
	update();
}

void VTOMotionItemView::setCloseButtonHidden(bool hidden)
{
	form_->closeButton->setHidden(hidden);
}

void VTOMotionItemView::updateCloseButtonByCursor(const QPoint &globalPos)
{
	form_->closeButton->setVisible(rect().contains(mapFromGlobal(globalPos)));
}

void VTOMotionItemView::setImageSize(const QSize &size)
{
	if (size == imageSize_)
		return;
	imageSize_ = size;
	setFixedSize(size);
	// Asked for directly, since a hidden widget gets its resize event no earlier than when it is
	// shown.
	if (size.width() >= 2 && size.height() >= 2)
		requestThumbnail(size);
}

void VTOMotionItemView::thumbnailProcessFinished(QThread *thread, const QString &itemId, const QPixmap &normal,
						 const QPixmap &selected)
{
	// The thumbnail worker passes its own thread, which differs from the tile's, so its answers go
	// through the event queue. With this as the context object, Qt drops a queued call whose tile
	// has been destroyed.
	if (thread == this->thread()) {
		applyThumbnail(itemId, normal, selected);
		return;
	}
	QMetaObject::invokeMethod(
		this, [this, itemId, normal, selected] { applyThumbnail(itemId, normal, selected); },
		Qt::QueuedConnection);
}

void VTOMotionItemView::applyThumbnail(const QString &itemId, const QPixmap &normal, const QPixmap &selected)
{
	// An answer for the earlier item of a recycled tile.
	if (!inUse_ || itemId != item_.itemId)
		return;
	normal_ = normal;
	selectedPixmap_ = selected;
	update();
}

bool VTOMotionItemView::eventFilter(QObject *object, QEvent *event)
{
	if (object == this) {
		// The tile filters its own events: entering shows the close button for deletable items,
		// leaving hides it. The event is then passed on as usual.
		if (event->type() == QEvent::Leave)
			form_->closeButton->hide();
		else if (event->type() == QEvent::Enter)
			form_->closeButton->setVisible(item_.canDelete);
	}
	return QLabel::eventFilter(object, event);
}

void VTOMotionItemView::mousePressEvent(QMouseEvent *event)
{
	// Reported on press, not on release. A press on the close button goes to that button and does
	// not arrive here.
	emit clicked(this);
	QLabel::mousePressEvent(event);
}

void VTOMotionItemView::paintEvent(QPaintEvent *)
{
	QPainter painter(this);
	painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
	painter.fillRect(rect(), Qt::transparent);
	// The label's own painting is not called. A null pixmap draws nothing and leaves the tile
	// transparent.
	painter.drawPixmap(rect(), selected_ ? selectedPixmap_ : normal_);
	if (motionBadge_) {
		if (QSvgRenderer *renderer = VTOMotionFileManager::instance()->motionSvgRenderer())
			renderer->render(&painter, QRectF(5, height() - 28, 23, 23));
	}
}

void VTOMotionItemView::resizeEvent(QResizeEvent *event)
{
	QLabel::resizeEvent(event);
	if (minimumWidth() >= 2 && minimumHeight() >= 2)
		requestThumbnail(event->size());
}

void VTOMotionItemView::preallocate(int count, bool onlyShortfall)
{
	if (count <= 0 || !onMainThread())
		return;
	// With 10 wanted and 4 idle, 6 are made; with 12 idle the count becomes -2 and the next check
	// returns.
	if (onlyShortfall)
		count -= int(freePool().size());
	if (count <= 0)
		return;
	Block block{std::make_unique<std::vector<std::unique_ptr<VTOMotionItemView>>>()};
	block.tiles->reserve(size_t(count));
	for (int i = 0; i < count; ++i)
		block.tiles->push_back(std::make_unique<VTOMotionItemView>(nullptr));
	// The pool gets plain pointers while the block keeps ownership. Moving the block into the list
	// below leaves the tiles where they are, so these pointers stay valid.
	for (const auto &tile : *block.tiles) {
		freePool().append(tile.get());
		blockTiles().insert(tile.get());
	}
	blocks().push_back(std::move(block));
}

VTOMotionItemView *VTOMotionItemView::acquire(const MotionData &data, bool style)
{
	VTOMotionItemView *view = freePool().isEmpty() ? new VTOMotionItemView(nullptr) : freePool().takeFirst();
	view->inUse_ = true;
	view->setFixedSize(1, 1);
	// Reset along with the real size. If a recycled tile kept its old value, setImageSize with
	// that same size would return early and leave the tile at 1x1.
	view->imageSize_ = QSize(1, 1);
	view->setItemData(data, style);
	view->form_->closeButton->hide();
	return view;
}

void VTOMotionItemView::release(VTOMotionItemView *view)
{
	if (!view)
		return;
	// Cleared first, so a thumbnail answer that arrives from now on is ignored by applyThumbnail.
	view->inUse_ = false;
	view->hide();
	// Takes the tile away from its list, which would otherwise delete it together with its other
	// children.
	view->setParent(nullptr);
	view->setFixedSize(1, 1);
	freePool().append(view);
	QObject::disconnect(view->clickConnection);
	QObject::disconnect(view->deleteConnection);
}

int VTOMotionItemView::idleCount()
{
	return int(freePool().size());
}

void VTOMotionItemView::cleaupCache()
{
	// The static's initializer runs once, so repeated calls register a single callback.
	static const bool registered = [] {
		vto_qapp_deconstruct_add_cb(&VTOMotionItemView::freeCache);
		return true;
	}();
	(void)registered;
}

void VTOMotionItemView::freeCache()
{
	// The workers go first: none may answer a tile being freed.
	if (VTOMotionFileManager *manager = VTOMotionFileManager::existing())
		manager->stopThreads();
	// Tiles made singly by acquire have no other owner and are deleted here; block tiles are
	// merely taken off the list and go with blocks().clear() below.
	while (!freePool().isEmpty()) {
		VTOMotionItemView *view = freePool().takeFirst();
		if (!blockTiles().contains(view))
			delete view;
	}
	blockTiles().clear();
	blocks().clear();
}
