// What the items of each pull-down do.  The number of the pull-down form's
// current field is the item chosen.
#pragma once

namespace config {

// The items of each pull-down, numbered as the menu entries of its screen,
// and how many each has.
enum SystemItem : int { kSystemGeneral = 1, kSystemCallback, kSystemPaths, kSystemItems = kSystemPaths };
enum UserItem : int { kUserList = 1, kUserGroups, kUserProfiles, kUserNewUsers, kUserItems = kUserNewUsers };
enum MessagesItem : int { kMessagesForums = 1, kMessagesAreas, kMessagesItems = kMessagesAreas };
enum FilesItem : int { kFilesForums = 1, kFilesAreas, kFilesUpload, kFilesArchivers, kFilesItems = kFilesArchivers };
enum DisplayItem : int {
  kDisplayMenus = 1, kDisplayBulletins, kDisplayZqDraw, kDisplayZqPhoto, kDisplayItems = kDisplayZqPhoto
};
enum LanguagesItem : int { kLanguagesEdit = 1, kLanguagesChoose, kLanguagesItems = kLanguagesChoose };
enum NodesItem : int { kNodesSwitch = 1, kNodesModem, kNodesSettings, kNodesEvents, kNodesItems = kNodesEvents };

void SystemMenu();
void UserMenu();
void MessagesMenu();
void FilesMenu();
void DisplayMenu();
void LanguagesMenu();
void NodesMenu();

}  // namespace config
