/*
 * Shows a picture with rounded corners and lets the user replace it from a file or the camera.
 * Both ways end in the crop dialog and then in acceptCropped, which saves the result in a private
 * folder, draws it and emits imageSelected. Hovering swaps the picture for a mask with the
 * buttons, and leaving swaps it back. m_imagePath is the file on show and m_ownFile the last one
 * made here; only while the two are equal does a chooser delete that file itself. A list shared by
 * the choosers lets a routine at application exit remove what is left.
 */
#include "VTOSelectImageButton.h"
#include "app-access.hpp"
#include "ui_VTOSelectImageButton.h"

#include "VTOCropImage.h"
#include "VTOPlatformApi/VTOTakeCameraSnapshot.h"
#include "common/VTOClock.h"
#include "log/log-wrappers.hpp"
#include "obs-app.hpp"
#include "qt-wrappers.hpp"

#include <host-api/live-controls.h>
#include <host-api/source-names.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOViews.h>

#include <util/config-file.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char k_select_image_module[] = "VTOSelectImageButton";
const char k_select_image_section[] = "SelectImageButton";
const char k_select_image_dir_key[] = "ImageDir";
// 3840 x 2160: larger pictures are refused.
constexpr qint64 k_select_image_max_pixels = 8294400;

VTOSelectImageButton::FileDialog &select_image_file_dialog()
{
	static VTOSelectImageButton::FileDialog dialog;
	return dialog;
}

void select_image_alert(QWidget *parent, const QString &message)
{
	vto_alert_error_message(parent, QCoreApplication::translate("VTOSelectImageButton", "Alert.Title"), message,
				QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

// An inner row of a mask button: an icon the style sheet draws and the text.
void select_image_button_row(QPushButton *button)
{
	auto *row = new QHBoxLayout(button);
	row->setContentsMargins(0, 0, 0, 0);
	row->setSpacing(0);
	auto *icon = new QLabel(button);
	icon->setObjectName(QStringLiteral("icon"));
	icon->setAttribute(Qt::WA_TransparentForMouseEvents);
	auto *text = new QLabel(button->text(), button);
	text->setObjectName(QStringLiteral("text"));
	text->setAttribute(Qt::WA_TransparentForMouseEvents);
	row->addStretch(1);
	row->addWidget(icon);
	row->addWidget(text);
	row->addStretch(1);
	// The label now carries the text; left on the button, it would be drawn a second time.
	button->setText(QString());
}

// Scaled and cut to fill target, then clipped to rounded corners.
QPixmap select_image_render(const QPixmap &picture, const QSize &target, qreal opacity, qreal pixelRatio)
{
	const QSize device = target * pixelRatio;
	QPixmap filled;
	// A picture wider in shape than the target fits by height and loses its sides; otherwise it
	// fits by width and loses top and bottom. With 1000 x 500 into 440 x 245 at ratio 1, 2.0 beats
	// 1.8, so it becomes 490 x 245 and 25 pixels go on each side. Neither height may be zero,
	// which updateImage makes sure of.
	if (double(picture.width()) / picture.height() > double(device.width()) / device.height()) {
		const QPixmap scaled = picture.scaledToHeight(device.height(), Qt::FastTransformation);
		filled = scaled.copy((scaled.width() - device.width()) / 2, 0, device.width(), device.height());
	} else {
		const QPixmap scaled = picture.scaledToWidth(device.width(), Qt::FastTransformation);
		filled = scaled.copy(0, (scaled.height() - device.height()) / 2, device.width(), device.height());
	}

	QPixmap rounded(device);
	rounded.fill(Qt::transparent);
	QPainter painter(&rounded);
	painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
	painter.setOpacity(opacity);
	QPainterPath clip;
	clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(device)), 4 * pixelRatio, 4 * pixelRatio);
	painter.setClipPath(clip);
	painter.drawPixmap(0, 0, filled);
	painter.end();
	// Set only after painting, so that the drawing above works in device pixels: 880 x 490 of them
	// at ratio 2 show as 440 x 245.
	rounded.setDevicePixelRatio(pixelRatio);
	return rounded;
}

// Every picture file the choosers made in this run; removed at exit.
struct SelectImageFiles {
	QStringList paths;
	bool removalRegistered = false;
};

SelectImageFiles &select_image_files()
{
	static SelectImageFiles files;
	return files;
}

// Qt runs this while the application object is being destroyed. Files that a chooser has already
// removed are no longer in the list.
void select_image_remove_all()
{
	SelectImageFiles &files = select_image_files();
	for (const QString &path : std::as_const(files.paths))
		QFile::remove(path);
	files.paths.clear();
	// The routine runs once per application object.
	files.removalRegistered = false;
}

void select_image_keep(const QString &path)
{
	SelectImageFiles &files = select_image_files();
	files.paths << path;
	if (!files.removalRegistered) {
		qAddPostRoutine(select_image_remove_all);
		files.removalRegistered = true;
	}
}

void select_image_remove(const QString &path)
{
	select_image_files().paths.removeAll(path);
	QFile::remove(path);
}

// A real folder of this user's that only this user can enter.
bool select_image_private_folder(const QString &path, bool fixMode)
{
	const QByteArray native = QFile::encodeName(path);
	struct stat info {};
	// lstat does not follow links, so a symbolic link to a folder fails the directory test.
	if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
		return false;
	// The nine permission bits must be exactly 0700. A folder with 0755 fails, unless fixMode
	// allows the chmod that narrows it.
	if ((info.st_mode & 0777) == 0700)
		return true;
	return fixMode && ::chmod(native.constData(), 0700) == 0;
}

// A new file of its own for each picture: two pictures in one second get
// two names, and no other user can guess or swap it.
QString select_image_save(const QPixmap &cropped)
{
	const QString folder = VTOSelectImageButton::temporaryFolder();
	if (folder.isEmpty())
		return {};
	QTemporaryFile file(folder + QStringLiteral("/cropedImage-%1-XXXXXX.png").arg(vto::clock::nowSecs()));
	// The file has to outlive this object; select_image_keep takes over its removal.
	file.setAutoRemove(false);
	if (!file.open())
		return {};
	const QString path = file.fileName();
	// Data may still sit in the file's buffer after save, so a full disk can show only at flush. A
	// partial file is removed and the caller gets an empty path.
	if (!cropped.save(&file, "PNG") || !file.flush()) {
		file.remove();
		return {};
	}
	file.close();
	select_image_keep(path);
	return path;
}

} // namespace

VTOSelectImageButton::VTOSelectImageButton(QWidget *parent)
	: QLabel(parent), ui(std::make_unique<Ui::VTOSelectImageButton>())
{
	vto_add_css(this, {QStringLiteral("VTOSelectImageButton")});
	setAttribute(Qt::WA_Hover);
	// No native window: on X11 a native child with a translucent background
	// shows black instead of the picture, and Qt delivers the hover events
	// without one.
	setAttribute(Qt::WA_TranslucentBackground);

	// Besides building the form, setupUi connects the on_..._clicked slots by object name, so
	// renaming one of them breaks its button without a compile error.
	ui->setupUi(this);
	for (QPushButton *button : {ui->takeButton, ui->selectButton, ui->deleteButton})
		select_image_button_row(button);
	ui->selectButton->setProperty("isBottom", true);

	auto *imageLayout = new QVBoxLayout(ui->imageLabel);
	imageLayout->setSpacing(0);
	m_icon = new QLabel(ui->imageLabel);
	m_icon->setObjectName(QStringLiteral("icon"));
	m_icon->lower();
	m_tip = new QLabel(ui->imageLabel);
	m_tip->setObjectName(QStringLiteral("tipLabel"));
	m_tip->lower();
	m_tip->hide();
	imageLayout->addWidget(m_icon, 0, Qt::AlignCenter);
	imageLayout->addWidget(m_tip, 0, Qt::AlignHCenter | Qt::AlignTop);

	ui->imageLabel->setScaledContents(true);
	// Tracking brings MouseMove events without a pressed button, which event() needs to notice a
	// mouse that is already inside.
	for (QWidget *tracked : {static_cast<QWidget *>(this), static_cast<QWidget *>(ui->takeButton),
				 static_cast<QWidget *>(ui->selectButton), static_cast<QWidget *>(ui->deleteButton)})
		tracked->setMouseTracking(true);

	// The picture and the mask take each other's place.
	for (QWidget *swapped : {static_cast<QWidget *>(ui->maskBgWidget), static_cast<QWidget *>(ui->imageLabel)}) {
		QSizePolicy policy = swapped->sizePolicy();
		policy.setRetainSizeWhenHidden(false);
		swapped->setSizePolicy(policy);
	}
	setButtonsVisible(false);
}

VTOSelectImageButton::~VTOSelectImageButton() = default;

QString VTOSelectImageButton::language() const
{
	return vto_get_current_language();
}

void VTOSelectImageButton::setFileDialogForTesting(FileDialog dialog)
{
	select_image_file_dialog() = std::move(dialog);
}

QString VTOSelectImageButton::temporaryFolder()
{
	// The session's runtime folder is the user's alone and is emptied at
	// logout; the cache folder stands in where there is none.
	QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
	// The runtime folder is used only as found: it must be absolute, owned by the user and 0700,
	// and it is not changed. The folder made for the pictures, there or in the cache, may be
	// narrowed to 0700.
	if (base.isEmpty() || !QDir::isAbsolutePath(base) || !select_image_private_folder(base, false))
		base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
	else
		base += QStringLiteral("/VeltoCast");
	if (base.isEmpty())
		return {};
	const QString folder = base + QStringLiteral("/cropedImages");
	if (!QDir().mkpath(folder) || !select_image_private_folder(folder, true)) {
		log_error(false, k_select_image_module, __FILE__, __LINE__,
			  "the folder for chosen pictures cannot be made private");
		return {};
	}
	return folder;
}

// Leaves m_ownFile alone and emits nothing. Once another path is set, the two differ, so clearing
// or replacing the picture does not delete the file that came from outside.
void VTOSelectImageButton::setImagePath(const QString &path)
{
	m_imagePath = path;
	if (path.isEmpty() || !QFileInfo::exists(path))
		updateImage(QPixmap(), size());
	else
		updateImage(QPixmap(path), size());
}

void VTOSelectImageButton::setImageSize(const QSize &size)
{
	m_imageSize = size;
}

void VTOSelectImageButton::updateImage(const QPixmap &picture, const QSize &targetSize)
{
	m_picture = picture;
	const QSize target = targetSize.isValid() ? targetSize : size();
	// Without a picture the icon comes back. An empty target, as when the chooser has no width
	// yet, ends here too, since there is nothing to scale to; a later resizeEvent draws the
	// picture.
	if (picture.isNull() || picture.size().isEmpty() || target.isEmpty()) {
		ui->imageLabel->setPixmap(picture);
		m_icon->show();
		updateTipVisible();
		return;
	}
	const qreal opacity = property("ignoreHover").toBool() ? 0.5 : 1.0;
	ui->imageLabel->setPixmap(select_image_render(picture, target, opacity, devicePixelRatioF()));
	m_icon->hide();
	updateTipVisible();
}

void VTOSelectImageButton::setTipText(const QString &text)
{
	m_hasTip = !text.isEmpty();
	m_tip->setText(text);
	QLayout *layout = ui->imageLabel->layout();
	QMargins margins = layout->contentsMargins();
	margins.setTop(25);
	layout->setContentsMargins(margins);
	// With a tip, the icon sits at the bottom of its cell, right above the text; without one it is
	// centred.
	layout->setAlignment(m_icon, m_hasTip ? Qt::AlignBottom | Qt::AlignHCenter : Qt::AlignCenter);
	m_tip->setVisible(m_hasTip);
}

// The icon's enabled state is the only record of this; hoverEnter reads it to decide whether the
// mask opens.
void VTOSelectImageButton::setButtonEnabled(bool enabled)
{
	m_icon->setEnabled(enabled);
	vto_flush_style(m_icon);
}

void VTOSelectImageButton::updateTipVisible()
{
	// isHidden tells whether the icon itself was hidden, whereas isVisible would also be false
	// while the chooser is not on screen yet.
	m_tip->setVisible(!m_icon->isHidden() && m_hasTip);
}

void VTOSelectImageButton::setButtonsVisible(bool show)
{
	if (show) {
		// Clearing is offered only when it is enabled and there is a path; otherwise the select
		// button is the lowest one and gets the matching style.
		ui->deleteButton->setVisible(m_deleteButtonEnabled && !m_imagePath.isEmpty());
		vto_flush_style(ui->selectButton, "isBottom", !m_deleteButtonEnabled || m_imagePath.isEmpty());
	}
	ui->maskBgWidget->setVisible(show);
}

void VTOSelectImageButton::hoverEnter()
{
	// Mouse moves call this again and again; the flag lets only the first one through until
	// hoverLeave resets it.
	if (property("ignoreHover").toBool() || m_hovered)
		return;
	m_hovered = true;
	setButtonsVisible(m_icon->isEnabled());
	ui->imageLabel->setVisible(ui->maskBgWidget->isHidden());
	updateTipVisible();
}

void VTOSelectImageButton::hoverLeave()
{
	if (!m_hovered)
		return;
	m_hovered = false;
	setButtonsVisible(false);
	ui->imageLabel->setVisible(ui->maskBgWidget->isHidden());
	updateTipVisible();
}

bool VTOSelectImageButton::event(QEvent *event)
{
	switch (event->type()) {
	case QEvent::HoverEnter:
	// A move counts as an enter too: after a dialog closed over the
	// chooser the mouse may be on it without having entered.
	case QEvent::MouseMove:
		hoverEnter();
		break;
	case QEvent::HoverLeave:
		hoverLeave();
		break;
	default:
		break;
	}
	return QLabel::event(event);
}

void VTOSelectImageButton::resizeEvent(QResizeEvent *event)
{
	QLabel::resizeEvent(event);
	// The file at the path has precedence; m_picture serves a picture that was drawn without a
	// path or whose file is gone.
	if (!m_imagePath.isEmpty() && QFileInfo::exists(m_imagePath))
		updateImage(QPixmap(m_imagePath), event->size());
	else if (!m_picture.isNull())
		updateImage(m_picture, event->size());
}

void VTOSelectImageButton::on_selectButton_clicked()
{
	vto_ui_step(false, k_select_image_module, "Select Image Button", "Click", __FILE__, __LINE__);
	// Closes the mask before the dialogs open, as they can keep the leave event from arriving.
	hoverLeave();
	emit selectButtonClicked();
	setFocus();

	config_t *global = global_config();
	QString folder =
		global ? QString::fromUtf8(config_get_string(global, k_select_image_section, k_select_image_dir_key))
		       : QString();
	if (folder.isEmpty()) {
		const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
		folder = pictures.isEmpty() ? QString() : pictures.first();
		if (global)
			config_set_string(global, k_select_image_section, k_select_image_dir_key,
					  folder.toUtf8().constData());
	}

	QWidget *parent = vto_get_toplevel_view(this, vto_get_main_view());
	const QString caption = tr("Browse");
	const QString filter = QStringLiteral("Image Files (*.jpg *.jpeg *.bmp *.png)");
	const QString file = select_image_file_dialog() ? select_image_file_dialog()(parent, caption, folder, filter)
							: open_file_dialog(parent, caption, folder, filter);
	if (file.isEmpty())
		return;

	if (global) {
		config_set_string(global, k_select_image_section, k_select_image_dir_key,
				  QFileInfo(file).absolutePath().toUtf8().constData());
		config_save_safe(global, "tmp", nullptr);
	}

	// The size is known before the picture is decoded, so a huge one is
	// refused without being loaded.
	QImageReader reader(file);
	const QSize announced = reader.size();
	QPixmap picture;
	// When the reader gives no size, the whole picture is decoded to learn it, and the load
	// further down is then skipped. A file that cannot be decoded here ends with an empty size.
	const QSize size = announced.isValid() ? announced : (picture = QPixmap(file)).size();
	if (size.isEmpty()) {
		select_image_alert(this, tr("SelectImage.Alert.Message.ErrorPhoto"));
		return;
	}
	// Both sides must reach the minimum: for 440 x 245, a picture of 400 x 300 is refused for its
	// width alone.
	if (!m_ignoreMinimumSize && (size.width() < m_imageSize.width() || size.height() < m_imageSize.height())) {
		select_image_alert(this, tr("SelectImage.Alert.Message.PhotoTooSmall")
						 .arg(m_imageSize.width())
						 .arg(m_imageSize.height()));
		return;
	}
	// The limit is on the area, not on the sides: 3840 x 2160 just passes, 8000 x 1000 does too,
	// and 4000 x 2100 with its 8400000 pixels does not. The product is taken in 64 bits, so large
	// sides cannot overflow it.
	if (qint64(size.width()) * size.height() > k_select_image_max_pixels) {
		select_image_alert(this, tr("SelectImage.Alert.Message.PhotoTooLarge"));
		return;
	}
	if (picture.isNull() && !picture.load(file)) {
		select_image_alert(this, tr("SelectImage.Alert.Message.ErrorPhoto"));
		return;
	}

	QPixmap cropped;
	if (VTOCropImage::cropImage(cropped, picture, m_imageSize, VTOCropImage::Ok | VTOCropImage::Cancel, this) !=
		    VTOCropImage::Ok ||
	    cropped.isNull())
		return;
	acceptCropped(cropped);
}

void VTOSelectImageButton::on_takeButton_clicked()
{
	vto_ui_step(false, k_select_image_module, "Take Photo Button", "Click", __FILE__, __LINE__);
	hoverLeave();
	emit takeButtonClicked();
	setFocus();

	// The snapshot dialog writes the camera it last used here, so that Back
	// reopens it on the same one.
	QString cameraId;
	const auto takeSnapshot = [this, &cameraId] {
		VTOTakeCameraSnapshot dialog(cameraId, this);
		return dialog.getSnapshot();
	};
	QString snapshot = takeSnapshot();
	// Each round crops one snapshot. Back takes a new one and tries again; an empty path from the
	// snapshot dialog ends the loop with the old picture still in place.
	while (!snapshot.isEmpty()) {
		const QPixmap picture(snapshot);
		if (picture.isNull()) {
			select_image_alert(this, tr("SelectImage.Alert.Message.ErrorPhoto"));
			return;
		}
		QPixmap cropped;
		const int result = VTOCropImage::cropImage(cropped, picture, m_imageSize,
							   VTOCropImage::Ok | VTOCropImage::Back, this);
		if (result == VTOCropImage::Back) {
			snapshot = takeSnapshot();
			continue;
		}
		if (result == VTOCropImage::Ok && !cropped.isNull())
			acceptCropped(cropped);
		return;
	}
}

void VTOSelectImageButton::on_deleteButton_clicked()
{
	vto_ui_step(false, k_select_image_module, "Clear Image Button", "Click", __FILE__, __LINE__);
	// Goes out before the path is cleared, so a directly connected slot can still read it with
	// getImagePath.
	emit deleteButtonClicked();
	setFocus();
	// The file is this chooser's to remove only while it shows it; a file
	// the dialog gave it is the dialog's.
	if (!m_ownFile.isEmpty() && m_ownFile == m_imagePath) {
		select_image_remove(m_ownFile);
		m_ownFile.clear();
	}
	setImagePath(QString());
}

void VTOSelectImageButton::acceptCropped(const QPixmap &cropped)
{
	// Saving comes first: if it fails, the old file, path and picture are untouched.
	const QString path = select_image_save(cropped);
	if (path.isEmpty()) {
		log_error(false, k_select_image_module, __FILE__, __LINE__, "the cropped picture could not be saved");
		select_image_alert(this, tr("SelectImage.Alert.Message.SaveFailed"));
		return;
	}
	// The picture it replaces on screen is not needed any more.
	if (!m_ownFile.isEmpty() && m_ownFile == m_imagePath)
		select_image_remove(m_ownFile);
	m_ownFile = path;
	updateImage(cropped, size());
	// Set before the signal, so that a slot calling getImagePath gets the new file.
	m_imagePath = path;
	emit imageSelected(path);
}
