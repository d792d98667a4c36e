#pragma once
// The laboratory window: the labs of the catalogue on the left, the chosen
// lab's description page and its switch on the right. It keeps no lab data
// of its own; the manager has it all.

#include <libwebview/browser-panel.h>
#include <libwidgetkit/VTODialogView.h>

#include <QButtonGroup>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include <functional>

class QAbstractButton;
class QLabel;
class QStackedWidget;
class QTextEdit;
class QVBoxLayout;

// One row of the lab list.
class VTOLaboratoryItem : public QPushButton {
	Q_OBJECT
public:
	VTOLaboratoryItem(const QString &labId, const QString &title, QWidget *parent = nullptr);
	~VTOLaboratoryItem() override;

	QString labId() const { return m_labId; }
	QString labTitle() const { return m_title; }
	void setScrollArea(QScrollArea *area) { m_scrollArea = area; }
	QScrollArea *scrollArea() const { return m_scrollArea; }

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
	void statusChanged(bool isChecked);

private:
	QString m_labId;
	QString m_title;
	QLabel *m_label = nullptr;
	QPointer<QScrollArea> m_scrollArea;
};

class VTOLaboratory : public VTODialogView {
	Q_OBJECT
public:
	explicit VTOLaboratory(QWidget *parent = nullptr);
	~VTOLaboratory() override;

	// Applies an open state to the shown lab; nothing for another lab.
	void changeOpenButtonState(const QString &labId, bool checked);
	void openLab(const QString &labId);
	void closeLab(const QString &labId);
	void openLabWithRestartCheck(const QString &labId, bool installPageEnter);
	bool showOpenRestartAlert(const QString &labId, bool installPageEnter);
	void updateLabPage();
	void loadDetailPage(const QString &labId);
	void onDetailPageMessage(const QJsonObject &message);
	QJsonObject buttonStateMessage() const;
	bool isOpenButtonSelected() const;

	// The rows and the switch, for the views that drive the dialog.
	QList<VTOLaboratoryItem *> items() const;
	QPushButton *openButton() const { return m_openButton; }
	QLabel *openLabel() const { return m_openLabel; }
	QLabel *titleLabel() const { return m_titleLabel; }
	QStackedWidget *pages() const { return m_stack; }
	QCefWidget *detailPage() const { return m_detailPage; }
	// Runs the install view of a lab and returns its result code; the
	// default makes and runs the view modally.
	using InstallRunner = std::function<int(const QString &labId, QWidget *parent)>;
	void setInstallRunner(InstallRunner runner) { m_installRunner = std::move(runner); }

protected:
	void showEvent(QShowEvent *event) override;

private slots:
	void on_closeButton_clicked();
	void on_openButton_clicked();
	void labItemChanged(QAbstractButton *button);

private:
	void initLabItems();
	VTOLaboratoryItem *checkedItem() const;

	QPointer<QCefWidget> m_detailPage;
	QButtonGroup m_group;
	QScrollArea *m_scrollArea = nullptr;
	QVBoxLayout *m_listLayout = nullptr;
	QLabel *m_titleLabel = nullptr;
	QLabel *m_openLabel = nullptr;
	QPushButton *m_openButton = nullptr;
	QStackedWidget *m_stack = nullptr;
	QTextEdit *m_defaultDesc = nullptr;
	InstallRunner m_installRunner;
};
