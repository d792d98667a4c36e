/*
 * Asks for consent to two documents, each shown as a web page under its own check box, with a
 * third box that stands for both. Ticking the third box sets the other two, and a change to either
 * of those recomputes the third. Each direction blocks the signals of the boxes it sets, so
 * neither slot triggers the other. Both slots end in updateConfirmButton, which enables the
 * confirm button from the third box alone. setURLs loads the pages into holders that the
 * constructor has already built.
 */
#include "VTOTorvuShoppingUseTerm.h"

#include "VTOTorvuShoppingTermPages.h"

#include <libjournal/journal.h>
#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/named-widget.hpp>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace shopping_terms;

namespace {

constexpr const char *k_use_term_context = "VTOTorvuShoppingUseTerm";

QString use_term_text(const char *key)
{
	return QCoreApplication::translate(k_use_term_context, key);
}

// A partly checked box counts as not checked, whereas QCheckBox::isChecked would return true for
// it.
bool fully_checked(const QCheckBox *box)
{
	return box->checkState() == Qt::Checked;
}

} // namespace

// The row helpers append to verticalLayout, so setupUi has to create that before it calls them.
struct VTOTorvuShoppingUseTerm::Form {
	QVBoxLayout *verticalLayout = nullptr;
	QLabel *topTitleLabel = nullptr;
	QLabel *topSubTitleLabel = nullptr;
	VTOCheckBox *allSelectedCheckBox = nullptr;
	QLabel *topLine = nullptr;
	VTOCheckBox *termOfUserCheckBox = nullptr;
	QWidget *cefBackView = nullptr;
	QVBoxLayout *verticalLayout_2 = nullptr;
	VTOCheckBox *operationPolicyCheckBox = nullptr;
	QWidget *cefPolicyView = nullptr;
	QVBoxLayout *verticalLayout_3 = nullptr;
	QLabel *lineView = nullptr;
	QPushButton *closeButton = nullptr;
	QPushButton *confirmButton = nullptr;

	// The row has no parent yet; the caller fills it and adds it to verticalLayout, which then
	// owns it.
	static QHBoxLayout *row(const char *name, int leftGap)
	{
		auto *layout = new QHBoxLayout();
		layout->setObjectName(QLatin1String(name));
		layout->setSpacing(0);
		layout->addItem(fixedWidth(leftGap));
		return layout;
	}

	VTOCheckBox *checkBoxRow(QWidget *form, const char *layoutName, const char *name, const char *key)
	{
		QHBoxLayout *layout = row(layoutName, 25);
		auto *box = new VTOCheckBox(form);
		box->setObjectName(QLatin1String(name));
		box->setText(use_term_text(key));
		layout->addWidget(box);
		// Takes up the rest of the row, so the box stays at the left beside its 25 px gap.
		layout->addItem(expandingWidth());
		verticalLayout->addLayout(layout);
		return box;
	}

	// Yields two results, the holder as return value and its layout through holderLayout, because
	// addPage needs both. With 25 px on each side, a form 720 px wide leaves the page 670.
	QWidget *pageRow(QWidget *form, const char *layoutName, const char *name, const char *holderLayoutName,
			 QVBoxLayout *&holderLayout)
	{
		QHBoxLayout *layout = row(layoutName, 25);
		auto *holder = new QWidget(form);
		holder->setObjectName(QLatin1String(name));
		holderLayout = new QVBoxLayout(holder);
		holderLayout->setObjectName(QLatin1String(holderLayoutName));
		holderLayout->setSpacing(0);
		holderLayout->setContentsMargins(0, 0, 0, 0);
		layout->addWidget(holder);
		layout->addItem(fixedWidth(25));
		verticalLayout->addLayout(layout);
		return holder;
	}

	void setupUi(QWidget *form)
	{
		form->setObjectName(QLatin1String(k_use_term_context));
		verticalLayout = vto::ui::named_layout<QVBoxLayout>(form, "verticalLayout", 0, {0, 40, 0, 20});
		topTitleLabel = addTitle(form, verticalLayout, use_term_text("torvushopping.use.term.title"));

		topSubTitleLabel = addSubTitle(form, verticalLayout, use_term_text("torvushopping.use.term.sub.title"));
		verticalLayout->addItem(fixedHeight(34));

		allSelectedCheckBox = checkBoxRow(form, "horizontalLayout", "allSelectedCheckBox",
						  "torvushopping.use.term.checkbox.all.agree");
		verticalLayout->addItem(fixedHeight(17));

		QHBoxLayout *topLineLayout = row("horizontalLayout_8", 25);
		topLine = lineLabel(form, "topLine");
		topLineLayout->addWidget(topLine);
		topLineLayout->addItem(fixedWidth(25));
		verticalLayout->addLayout(topLineLayout);
		verticalLayout->addItem(fixedHeight(25));

		termOfUserCheckBox = checkBoxRow(form, "horizontalLayout_6", "termOfUserCheckBox",
						 "torvushopping.use.term.checkbox.term.of.use");
		verticalLayout->addItem(fixedHeight(11));
		cefBackView = pageRow(form, "horizontalLayout_4", "cefBackView", "verticalLayout_2", verticalLayout_2);
		verticalLayout->addItem(fixedHeight(25));

		operationPolicyCheckBox = checkBoxRow(form, "horizontalLayout_7", "operationPolicyCheckBox",
						      "torvushopping.use.term.checkbox.operation.policy");
		verticalLayout->addItem(fixedHeight(11));
		cefPolicyView =
			pageRow(form, "horizontalLayout_5", "cefPolicyView", "verticalLayout_3", verticalLayout_3);
		// The spare height collects here, so the foot stays at the bottom whatever the pages need.
		verticalLayout->addItem(expandingHeight());

		closeButton = footButton(form, "closeButton", use_term_text("Cancel"));
		confirmButton = footButton(form, "confirmButton", use_term_text("torvushopping.use.term.agree.title"));
		// Keeps Enter from giving consent through the auto-default mechanism of dialogs.
		confirmButton->setAutoDefault(false);
		lineView = addFoot(form, verticalLayout, {closeButton, confirmButton});
	}
};

VTOTorvuShoppingUseTerm::VTOTorvuShoppingUseTerm(QWidget *parent) : VTODialogView(parent), ui(std::make_unique<Form>())
{
	vto_add_css(this, {QLatin1String(k_use_term_context)});
	ui->setupUi(content());
	QMetaObject::connectSlotsByName(this);
	setFixedFrame(this, 720, 598);
	// Both pages are looked up at closing time, so the callback can be set before setURLs has made
	// them.
	setCloseEventCallback([this](QCloseEvent *) {
		hide();
		closePage(m_termPage);
		closePage(m_policyPage);
		return true;
	});

	// These slots do not follow the on_name_signal pattern, so connectSlotsByName passes them over
	// and they are connected by hand.
	connect(ui->allSelectedCheckBox, &QCheckBox::stateChanged, this,
		&VTOTorvuShoppingUseTerm::allAgreeButtonStateChanged);
	connect(ui->termOfUserCheckBox, &QCheckBox::stateChanged, this,
		&VTOTorvuShoppingUseTerm::checkBoxButtonStateChanged);
	connect(ui->operationPolicyCheckBox, &QCheckBox::stateChanged, this,
		&VTOTorvuShoppingUseTerm::checkBoxButtonStateChanged);
	// No stateChanged has arrived yet, so the button's first state must be set explicitly.
	updateConfirmButton();
}

VTOTorvuShoppingUseTerm::~VTOTorvuShoppingUseTerm() = default;

void VTOTorvuShoppingUseTerm::setURLs(const QString &termOfUseUrl, const QString &operationPolicyUrl)
{
	// The pages are independent: if one cannot be made, its pointer is null and the other is still
	// added.
	m_termPage = addPage(ui->cefBackView, ui->verticalLayout_2, termOfUseUrl);
	m_policyPage = addPage(ui->cefPolicyView, ui->verticalLayout_3, operationPolicyUrl);
}

// Changing the box through this pointer has the same effect as a click, because the slots listen
// to stateChanged.
QCheckBox *VTOTorvuShoppingUseTerm::allSelectedCheckBox() const
{
	return ui->allSelectedCheckBox;
}

QCheckBox *VTOTorvuShoppingUseTerm::termOfUserCheckBox() const
{
	return ui->termOfUserCheckBox;
}

QCheckBox *VTOTorvuShoppingUseTerm::operationPolicyCheckBox() const
{
	return ui->operationPolicyCheckBox;
}

QPushButton *VTOTorvuShoppingUseTerm::confirmButton() const
{
	return ui->confirmButton;
}

void VTOTorvuShoppingUseTerm::on_closeButton_clicked()
{
	vto_ui_step(false, k_use_term_context, "Live Term Status: VTOTorvuShoppingUseTerm close button", "Click",
		    __FILE__, __LINE__);
	reject();
}

// A disabled button sends no click, so the boxes are not checked again here.
void VTOTorvuShoppingUseTerm::on_confirmButton_clicked()
{
	vto_ui_step(false, k_use_term_context, "Live Term Status: VTOTorvuShoppingUseTerm confirm button", "Click",
		    __FILE__, __LINE__);
	accept();
}

void VTOTorvuShoppingUseTerm::allAgreeButtonStateChanged(int)
{
	// Read from the box rather than from the argument, and reduced to two states: partly checked
	// clears both boxes.
	const Qt::CheckState state = fully_checked(ui->allSelectedCheckBox) ? Qt::Checked : Qt::Unchecked;
	// Without the block, ticking the first box would run checkBoxButtonStateChanged while the
	// second is still clear, and the third box would be unticked halfway through. Other listeners
	// on these two boxes hear nothing of the change either.
	const bool termBlocked = ui->termOfUserCheckBox->blockSignals(true);
	const bool policyBlocked = ui->operationPolicyCheckBox->blockSignals(true);
	ui->termOfUserCheckBox->setCheckState(state);
	ui->operationPolicyCheckBox->setCheckState(state);
	// Puts back the earlier block state instead of plain false, so a block set by a caller
	// survives.
	ui->termOfUserCheckBox->blockSignals(termBlocked);
	ui->operationPolicyCheckBox->blockSignals(policyBlocked);
	// Needed because the blocked boxes could not trigger the update themselves.
	updateConfirmButton();
}

void VTOTorvuShoppingUseTerm::checkBoxButtonStateChanged(int)
{
	const bool all = fully_checked(ui->termOfUserCheckBox) && fully_checked(ui->operationPolicyCheckBox);
	// Here the block decides the outcome. With both boxes ticked, unticking one clears the third;
	// if that were signalled, allAgreeButtonStateChanged would clear the other box too, and the
	// user would lose a tick they had not touched.
	const bool allBlocked = ui->allSelectedCheckBox->blockSignals(true);
	ui->allSelectedCheckBox->setCheckState(all ? Qt::Checked : Qt::Unchecked);
	ui->allSelectedCheckBox->blockSignals(allBlocked);
	updateConfirmButton();
}

void VTOTorvuShoppingUseTerm::updateConfirmButton()
{
	// Reading one box is enough only because both slots bring it in line with the other two before
	// they call this.
	ui->confirmButton->setEnabled(fully_checked(ui->allSelectedCheckBox));
}
