#pragma once
// The category field of a live-information dialog: the user types, the
// dialog's platform searches once typing pauses, and the matches drop down
// under the field. The box never talks to a service itself.

#include <QLineEdit>
#include <QListWidget>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <vector>

class QPushButton;

// One result of a category search; an empty id is no choice.
struct VTOSearchData {
	QString id;
	QString name;
	// The logo's address; may be empty.
	QString imgUrl;
};

Q_DECLARE_METATYPE(VTOSearchData)
Q_DECLARE_METATYPE(std::vector<VTOSearchData>)

// Registers the types the search signals carry (once per process).
void vto_register_search_types();

class VTOLiveInfoSearchListWidget : public QListWidget {
	Q_OBJECT

public:
	explicit VTOLiveInfoSearchListWidget(QWidget *parent = nullptr);

	void showList(const std::vector<VTOSearchData> &datas, const QString &emptyShowMsg);
	const std::vector<VTOSearchData> &storedResults() const { return m_datas; }

private:
	// Deleting rows keeps these: an empty list still knows its last answer.
	std::vector<VTOSearchData> m_datas;
};

class VTOSearchCombobox : public QLineEdit {
	Q_OBJECT

public:
	explicit VTOSearchCombobox(QWidget *parent = nullptr);

	// The typing delay is 300 ms divided by this (tests run it faster; 1 restores it).
	static void setSearchDelaySpeedUpForTesting(int divisor);

	// Presets the choice and shows its name without starting a search.
	void setSelectData(const VTOSearchData &data);
	const VTOSearchData &selectData() const { return m_selectData; }
	// Null until the box is first shown or the first results arrive.
	VTOLiveInfoSearchListWidget *searchList() const { return m_list; }

signals:
	void startSearchText(const QWidget *receiver, const QString &keyword);
	void itemSelect(const VTOSearchData &data);

public slots:
	void receiveSearchData(const std::vector<VTOSearchData> &datas, const QString &keyword,
			       const QString &emptyShowMsg = QString());
	void onTextChanged(const QString &text);

protected:
	void showEvent(QShowEvent *event) override;

private:
	void createSearchList();
	void showSearchList(bool show, bool clear);
	void startSearch(bool immediately);
	void onFocusChanged(QWidget *old, QWidget *now);
	void onListItemClicked(QListWidgetItem *item);
	void setShowPlaceholder();

	QPushButton *m_clearButton = nullptr;
	QPushButton *m_searchButton = nullptr;
	QPointer<VTOLiveInfoSearchListWidget> m_list;
	QTimer m_timer;
	VTOSearchData m_selectData;
	bool m_firstFocus = true;
};
