// The sprite's script functions, its rectangle, drawing and events.
#include "host_calls.h"
#include "kxvideo.h"

namespace kx {

namespace {

SpriteInstance* SpriteOf(InterfaceObject* self) { return OwnerOf<SpriteInstance>(self); }

constexpr char kEventLine[] = "KXVIDEO:Sprite->Event()\n";
constexpr char kMouseEventLine[] = "KXVIDEO:Sprite->MouseEvent()\n";

// "DispRect", "DestRect", "SrceRect": four integers from argument 1, handed on unchanged.
int32_t Rectangle(SpriteInstance* sprite, Function function, int32_t count,
                  const HostValue* arguments) {
  if (count != 5) return 0;
  HostValues* values = sprite->values;
  int32_t edge[4];
  for (int i = 0; i < 4; ++i)
    if (values->ops->valueToInteger(values, &arguments[i + 1], &edge[i]) != 0) return 0;
  Player& player = *sprite->player;
  if (function == Function::DispRect)
    player.SetWindowRect(edge[0], edge[1], edge[2], edge[3]);
  else if (function == Function::DestRect)
    player.SetDestinationRect(edge[0], edge[1], edge[2], edge[3]);
  else
    player.SetSourceRect(edge[0], edge[1], edge[2], edge[3]);
  return 1;
}

// The current frame into the bitmap member that argument 1 names, 2 or 4 arguments in all.
// The cast and member it takes are given back by the caller. The frame is taken before the
// cast is touched: making the member empties the slot, so a capture that gives no image
// must leave the slot's earlier picture where it was. Once the image is in hand it is ours
// until a member takes it, so every later refusal frees it here.
int32_t ScreenShot(SpriteInstance* sprite, int32_t count, const HostValue* arguments) {
  Player& player = *sprite->player;
  if (player.state() == Player::Uninitialized) return 0;
  player.Pause();
  HostValues* values = sprite->values;
  if (count == 2) {
    player.settings.captureSizeSet = 0;
  } else if (count == 4) {
    player.settings.captureSizeSet = 1;
    int32_t width = 0, height = 0;
    if (values->ops->valueToInteger(values, &arguments[2], &width) != 0 ||
        values->ops->valueToInteger(values, &arguments[3], &height) != 0)
      return 0;
    player.settings.captureWidth = width;
    player.settings.captureHeight = height;
  } else {
    return 0;  // paused all the same
  }
  HostUtilities* utilities = sprite->utilities;
  MovieCasts* casts = sprite->movieCasts;
  if (!utilities || !casts) return 0;
  MemberReference member = {};
  if (utilities->ops->valueToMemberReference(utilities, &arguments[1], &member) != 0) return 0;
  if (casts->ops->getCast(casts, member.castNumber, &sprite->shotCast) != 0) return 0;
  if (casts->ops->getMember(casts, &member, &sprite->shotMember) != 0) return 0;
  void* image = player.CaptureFrame();
  if (!image) return 0;
  HostSymbol bitmap = 0;
  HostCast* cast = sprite->shotCast;
  if (values->ops->textToSymbol(values, "BITMAP", &bitmap) != 0 ||
      cast->ops->createMember(cast, member.memberNumber, bitmap) != 0) {
    FreeCapturedFrame(image);
    return 0;
  }
  HostSymbol label = 0, format = 0;
  values->ops->textToSymbol(values, "Image", &label);
  values->ops->textToSymbol(values, "winDIB", &format);
  MediaRecord record = {};
  utilities->ops->makeMediaRecord(utilities, label, format, 0, 0, 0, &record);
  record.mediaData = image;
  HostMember* target = sprite->shotMember;
  if (target->ops->setMedia(target, &record) != 0) {
    FreeCapturedFrame(image);
    return 0;
  }
  return 1;  // the image is the member's now
}

}  // namespace

KxResult KX_CALL SpriteCallFunction(InterfaceObject* self, HostSymbol name, int32_t count,
                                    const HostValue* arguments, HostValue* out) {
  SpriteInstance* sprite = SpriteOf(self);
  HostValues* values = sprite->values;
  if (!values) return kErrNoInterface;  // not even a 0 can be written
  // A name that cannot be read is a function that fails: its value is 0.
  const NameRow<Function>* row = nullptr;
  LookUpName(values, name, kSpriteFunctions, &row);
  int32_t done = 0;
  if (row && sprite->player) {
    if (row->id == Function::ScreenShot)
      done = ScreenShot(sprite, count, arguments);
    else
      done = Rectangle(sprite, row->id, count, arguments);
  }
  ReleaseHeld(sprite->shotMember);
  ReleaseHeld(sprite->shotCast);
  // Failures are not errors to scripts: they read 0.
  return values->ops->integerToValue(values, done, out);
}

KxResult KX_CALL SpriteSetBounds(InterfaceObject* self, const HostRect* rect,
                                 BoundsReceiver* receiver) {
  Player* player = SpriteOf(self)->player;
  if (player) {
    PlayerRect now = player->windowRect();
    if (now.left != rect->left || now.top != rect->top || now.right != rect->right ||
        now.bottom != rect->bottom)
      player->SetWindowRect(rect->left, rect->top, rect->right, rect->bottom);
  }
  receiver->ops->takeRect(receiver, rect);
  return 0;
}

// The video is its own window: drawing only keeps that window over the sprite.
KxResult KX_CALL SpriteDraw(InterfaceObject* self, const HostRect* rect, uint32_t,
                            DrawContext* context) {
  Player* player = SpriteOf(self)->player;
  if (!player || !player->visible()) return 0;
  DrawingDescription description = {};
  context->ops->describe(context, &description);
  if (description.kind < kDrawKindFirst || description.kind > kDrawKindLast) return 0;
  player->SetWindowRect(rect->left, rect->top, rect->right, rect->bottom);
  return 0;
}

namespace {

// What the sprite does with an event it answers; the result is the handled flag.
int32_t MouseOver(Player*) {
  WriteDebugLine(kMouseEventLine);
  return 0;
}
int32_t NoticeTheEnd(Player* player) {
  if (player && player->state() != Player::Uninitialized) player->PollEvents();
  return 0;
}
int32_t Claim(Player*) { return 1; }
int32_t CloseMedia(Player* player) {
  if (player) player->Close();
  return 0;
}

const EventRow kEvents[] = {
    {kEventMouseFirst, kEventMouseLast, "mouse", MouseOver},
    {kEventIdle, kEventIdle, "notice the end", NoticeTheEnd},
    {kEventClaimed, kEventClaimed, "claim", Claim},
    {kEventCloseMedia, kEventCloseMedia, "close media", CloseMedia},
    {kEventCloseMediaAlso, kEventCloseMediaAlso, "close media", CloseMedia},
    {kEventMouseMoreFirst, kEventMouseMoreLast, "mouse", MouseOver},
};

}  // namespace

const EventTable kSpriteEvents = {kEvents, sizeof kEvents / sizeof kEvents[0]};

KxResult KX_CALL SpriteHandleEvent(InterfaceObject* self, const EventRecord* event, uint32_t,
                                   int32_t* handled) {
  Player* player = SpriteOf(self)->player;
  WriteDebugLine(kEventLine);
  YieldTimeSlice();
  int32_t flag = 0;
  for (size_t i = 0; i < kSpriteEvents.count; ++i) {
    const EventRow& row = kSpriteEvents.rows[i];
    if (event->code >= row.first && event->code <= row.last) flag = row.handle(player);
  }
  *handled = flag;
  return 0;
}

}  // namespace kx
