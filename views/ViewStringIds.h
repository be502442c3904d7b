#pragma once

// String-table ids used by the list views.
enum EViewStringId : int
{
    IDS_SERVER_COM_TITLE = 32848,
    IDS_CLIENTS_COM_TITLE = 32849,
    IDS_COLUMN_TIME = 32850,
    IDS_COLUMN_MESSAGE = 32851,
    IDS_CANNOT_CREATE = 32861,
    IDS_COLUMN_FROM = 32866,
    IDS_EMPTY_LIST = 32887,
};
