/*
 * Shows one alert built from keys typed into a form, so that its translations can be looked at.
 * The constructor fills three button boxes with the enum's roles; a click on the show button reads
 * them back, translates the texts and picks the kind of alert.
 */
#include "MutiLanguageTestView.h"
#include "ui_MutiLanguageTestView.h"

#include <host-api/live-controls.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCoreApplication>
#include <QIcon>
#include <QMetaEnum>

namespace {

QString muti_language_translate(const QString &key)
{
	// A key without a translation comes back unchanged, so the alert then shows the key itself.
	return QCoreApplication::translate("MutiLanguageTestView", key.toUtf8().constData());
}

} // namespace

MutiLanguageTestView::MutiLanguageTestView(QWidget *parent) : VTODialogView(parent), ui(new Ui::MutiLanguageTestView)
{
	vto_add_css(this,
		    {QStringLiteral("VTOLoginMainView"), QStringLiteral("VeltoLoginView"), QStringLiteral("VTOEidt")});
	ui->setupUi(content());
	// The click slot belongs to this class and not to content(), so names are matched from here,
	// once the form's widgets exist.
	QMetaObject::connectSlotsByName(this);
	setWindowTitle(QStringLiteral("MutiLanguage Tool"));
	setResizeEnabled(false);
	setHasMaxResButton(false);
	setHasMinButton(false);
	setMoveInContent(true);
	setWindowIcon(QIcon(QStringLiteral(":/resource/images/logo/VeltoCast.ico")));
	addMacTopMargin();
	resize(600, 450);
	fillButtonRoles();
}

MutiLanguageTestView::~MutiLanguageTestView()
{
	// Frees only the struct of pointers; the widgets belong to content().
	delete ui;
}

void MutiLanguageTestView::fillButtonRoles()
{
	const QMetaEnum roles = QMetaEnum::fromType<ButtonRole>();
	for (int i = 0; i < roles.keyCount(); ++i) {
		// The role's value goes along as item data, because the list index says nothing about the
		// button.
		const QString name = QString::fromLatin1(roles.key(i));
		for (QComboBox *box : {ui->comboBox_button_1, ui->comboBox_button_2, ui->comboBox_button_3})
			box->addItem(name, roles.value(i));
	}
	// Roles are added in declaration order: NoButton first, then Ok.
	ui->comboBox_button_1->setCurrentIndex(1);
}

void MutiLanguageTestView::on_button_show_message_clicked()
{
	const QString titleKey = ui->comboBox_title_key->currentText().trimmed();
	const QString messageKey = ui->lineEdit_message_key->text().trimmed();
	struct Row {
		QComboBox *button;
		QString textKey;
	};
	const Row rows[] = {
		{ui->comboBox_button_1, ui->lineEdit_button_1_key->text().trimmed()},
		{ui->comboBox_button_2, ui->lineEdit_button_2_key->text().trimmed()},
		{ui->comboBox_button_3, ui->lineEdit_button_3_key->text().trimmed()},
	};
	bool anyButton = false;
	// A box without a selection yields 0, which is NoButton.
	for (const Row &row : rows)
		anyButton |= row.button->currentData().toInt() != NoButton;
	// With NoButton in all three rows no alert is shown.
	if (!anyButton)
		return;

	// A later row with the same button wins; NoButton rows enter too.
	VTOAlertView::ButtonMap buttons;
	for (const Row &row : rows) {
		const auto button = static_cast<QDialogButtonBox::StandardButton>(row.button->currentData().toInt());
		// An empty text key falls back on the role's name, so Ok without a key looks up "Ok".
		buttons.insert(button, muti_language_translate(row.textKey.isEmpty() ? row.button->currentText()
										     : row.textKey));
	}
	const QString title = muti_language_translate(titleKey);
	const QString message = muti_language_translate(messageKey);
	// Any choice other than Normal gives the error alert.
	if (ui->comboBox_message_type->currentText() == QLatin1String("Normal"))
		VTOAlertView::information(nullptr, title, message, buttons, QDialogButtonBox::NoButton, std::nullopt,
					  {});
	else
		vto_alert_error_message(nullptr, title, message, buttons, QDialogButtonBox::NoButton, std::nullopt, {});
}
