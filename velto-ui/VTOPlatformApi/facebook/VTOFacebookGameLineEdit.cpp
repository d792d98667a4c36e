/*
 * Turns each text change into one of two signals, one for text to search and one for an empty
 * field, and keeps the clear button visible only while there is text. Focus changes merely swap
 * the search icon.
 */
#include "VTOFacebookGameLineEdit.h"

#include "ui_VTOFacebookGameLineEdit.h"

#include <QFocusEvent>
#include <QPushButton>

namespace {

// Whole paths, so that the resource check sees them.
const QString k_search_icon_focused =
	QStringLiteral(":/channels/resource/images/torvushopping/btn-search-on-normal.svg");
const QString k_search_icon = QStringLiteral(":/channels/resource/images/torvushopping/btn-search-normal.svg");

QString image_sheet(const QString &path)
{
	return QStringLiteral("image: url(%1);").arg(path);
}

} // namespace

VTOFacebookGameLineEdit::VTOFacebookGameLineEdit(QWidget *parent)
	: VTOLineEdit(parent), ui(std::make_unique<Ui::VTOFacebookGameLineEdit>())
{
	ui->setupUi(this);
	// A child of a line edit would otherwise show the text cursor.
	ui->pushButtonClear->setCursor(Qt::ArrowCursor);
	// Clicking either button leaves the focus in the text.
	ui->pushButtonClear->setFocusPolicy(Qt::NoFocus);
	ui->searchButton->setFocusPolicy(Qt::NoFocus);
	ui->pushButtonClear->setVisible(!text().isEmpty());

	connect(this, &QLineEdit::textChanged, this, [this](const QString &current) {
		if (current.isEmpty()) {
			ui->pushButtonClear->hide();
			emit clearText();
			return;
		}
		ui->pushButtonClear->show();
		emit searchKeyword(current);
	});
	// Emptying the text goes through textChanged above, which hides the button and emits
	// clearText, so neither is done here.
	connect(ui->pushButtonClear, &QPushButton::clicked, this, [this] { setText(QString()); });
}

// Defined here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares it.
VTOFacebookGameLineEdit::~VTOFacebookGameLineEdit() = default;

void VTOFacebookGameLineEdit::focusInEvent(QFocusEvent *event)
{
	ui->searchButton->setStyleSheet(image_sheet(k_search_icon_focused));
	VTOLineEdit::focusInEvent(event);
}

void VTOFacebookGameLineEdit::focusOutEvent(QFocusEvent *event)
{
	ui->searchButton->setStyleSheet(image_sheet(k_search_icon));
	VTOLineEdit::focusOutEvent(event);
}
