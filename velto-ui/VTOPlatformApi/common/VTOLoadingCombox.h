#pragma once
// A drop-down for lists fetched after the user opens it (a Facebook
// account's pages, say): the button shows the chosen title and holds its id;
// the menu shows a loading row, then the names or a tip. The owner fetches
// the list and maps the chosen row index back to its own data.

#include <QMenu>
#include <QMetaType>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
class QListWidgetItem;
class VTOLoadingComboxMenu;

enum VTOLoadingComboxRowType : int {
	NormalRow = 0,  // a name the user can choose
	LoadingRow = 1, // shown while the list is fetched
	MessageRow = 2, // a tip, such as an empty list; not selectable
};

// The user data of every row, under Qt::UserRole.
struct VTOLoadingComboxItemData {
	int index = 0; // position in the name list the row was built from
	QString title;
	int type = NormalRow;
};
Q_DECLARE_METATYPE(VTOLoadingComboxItemData)

class VTOLoadingCombox : public QPushButton {
	Q_OBJECT

public:
	explicit VTOLoadingCombox(QWidget *parent = nullptr);

	// A single loading row, then the menu opens below the button; returns
	// when it closes (the owner's reply fills it meanwhile).
	void showMenu();
	// One row per name, the one equal to the current title selected; opens
	// the menu and returns when it closes.
	void setItems(const QStringList &names);
	// Refills the menu, open or not, selecting the row of the current id.
	// Lists of different lengths change nothing.
	void updateItems(const QStringList &names, const QStringList &ids);
	// Replaces the rows by one unselectable row showing the tip.
	void showLoading(const QString &tip);

	// The same as showLoading.
	void showMessage(const QString &text) { showLoading(text); }

	void setComboBoxTitleData(const QString &title, const QString &id);
	QString getComboBoxTitle() const { return m_title; }
	QString getComboBoxId() const { return m_id; }

	VTOLoadingComboxMenu *menu() const { return m_menu; }

signals:
	// The user chose the selectable row at this index of the last name list.
	void clickItemIndex(int index);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void onItemDidSelect(QListWidgetItem *item);
	void updateCheckedStyle(bool checked);
	void showElidedTitle();
	void popupMenu();

	QLabel *m_titleLabel = nullptr;
	QLabel *m_arrowLabel = nullptr;
	VTOLoadingComboxMenu *m_menu = nullptr;
	QString m_title;
	QString m_id;
};

class VTOLoadingComboxMenu : public QMenu {
	Q_OBJECT

public:
	static constexpr int k_no_selection = -100;

	explicit VTOLoadingComboxMenu(QWidget *parent);

	void showLoadingTitle(QWidget *button);
	void showTextItem(QWidget *button, const QString &text);
	void setItems(QWidget *button, int selected, int type, const QStringList &names);
	QListWidget *listWidget() const { return m_list; }

	// The loading row's frame interval is 300 ms divided by this (tests run it faster; 1 restores it).
	static void setSpinnerSpeedUpForTesting(int divisor);

signals:
	void itemDidSelect(QListWidgetItem *item);

protected:
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	QListWidgetItem *addRow(const VTOLoadingComboxItemData &data, QWidget *row);
	void setSelectedIndex(int index);

	QListWidget *m_list = nullptr;
	QList<QLabel *> m_rows; // the text rows' labels, in row order; owned by the list
	// The button last filled for: a press on it closes the menu.
	QPointer<QWidget> m_button;
};
