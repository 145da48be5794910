// What a character's route asks of the map events and of the path codes. A map event's own
// route steps with the event's step family, so a step blocked by the player may start the
// event's contact with them; a forced route steps as the plain character.
#pragma once

struct Game_Character;
struct MoveCommand;

// Route codes that step by the event's own page (a map event's own route): false when
// the character has no such behaviour, and the route runs a plain step instead.
bool RunEventOwnStep(Game_Character& character, int code);
// One step toward a route's target (a character code, or tile (a, b)): the event's own step
// on a map event's own route (`eventRoute`), the plain character step otherwise. False when
// there is nothing to step toward.
bool StepTowardRouteTarget(Game_Character& character, bool eventRoute, bool byCharacter, int a, int b);
// The path codes (route codes 59 to 61 and 159 to 161, with their command whose first two
// arguments hold the goal tile as values, not variable references) and the
// following of a target already set (code -1, no command): true when a planned path took
// the step. No path is planned (false): the path codes then take one plain step toward
// their goal, and a target is dropped. The steps are taken as `StepTowardRouteTarget` takes
// them.
bool RunPathCode(Game_Character& character, int code, const MoveCommand* command, bool eventRoute);
