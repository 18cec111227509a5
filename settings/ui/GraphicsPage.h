// The Graphics tab of the options dialog: the picture library that report templates print from.
// Pictures are added from image files, replaced, renamed and deleted in the dialog; nothing
// reaches the database before the dialog saves, and Cancel drops it all.
#pragma once

#include "platform/db/Recordset.h"
#include "platform/popupmenu/PopupMenu.h"
#include "settings/ui/OptionsPage.h"

#include <QHash>
#include <QString>
#include <memory>

class GridView;

class GraphicsPage : public OptionsPage
{
    Q_OBJECT
public:
    explicit GraphicsPage(QWidget* parent = nullptr);

    enum MenuItem
    {
        AddPicture = 1,
        DeletePicture = 2
    };

    void init_piclist();
    void loadpics();
    // Asks for an image file; a new row "New Picture" holds it.
    void addPicture();
    // Asks for an image file for the row's picture.
    void replacePicture(int row);
    void deletePictures();
    void piccommand(int index);

    void load() override { loadpics(); }
    void save() override;
    void saved() override;
    void rolledBack() override;

    GridView* tlstpics;
    PopupMenu& pop() { return m_pop; }

    static constexpr int TitleColumn = 1;
    static constexpr int PictureColumn = 2;

private:
    // The image file the user chooses; "" when cancelled.
    static QString chooseImageFile();
    // Moves the batch to the row's record; false when it has none.
    bool moveToRow(int row);
    // Reads the file into the row's record and cell; false (the user told) when it is no picture.
    bool loadInto(int row, const QString& path);
    void showPicture(int row, const QByteArray& stored);
    void tlstpics_CellEdited(int row, int column);
    void tlstpics_DblClick(int row, int column);
    void tlstpics_MouseDown(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, double x,
                            double y);

    std::unique_ptr<Db::Recordset> m_rows;
    std::shared_ptr<const Db::Recordset::BatchState> m_beforeSave;
    bool m_showStored = false; // a picture was gone: the rolled-back list shows what is stored
    // Every listed picture's record by its key, a new one's by its provisional key.
    QHash<QString, qint64> m_records;
    int m_added = 0;
    PopupMenu m_pop;
};
