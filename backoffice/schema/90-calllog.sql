-- Calls of the demo back office's routines, and the faults tests plant in them (demo only).

-- One row per call, written first by the routine (a call that raises rolls its row back).
-- Args: the arguments as passed, a JSON array.
create table demo.CallLog (
  RecID    bigint generated always as identity primary key,
  CalledAt timestamp(3) not null default clock_timestamp(),
  Routine  text not null,
  Args     jsonb not null,
  Pid      integer not null default pg_backend_pid()
);

-- Faults of a routine for an argument (NULL: any call): 'raise' refuses the call,
-- 'sleep:<seconds>' waits before the routine does its work.
create table demo.CallFault (
  Routine text not null,
  Arg     text,
  Fault   text not null check (Fault = 'raise' or Fault ~ '^sleep:[0-9]+(\.[0-9]+)?$')
);
