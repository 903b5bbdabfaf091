-- The call log and the planted faults of the demo back office's routines (demo only).

-- Logs a call of p_Routine with its arguments (a JSON array, as passed), then applies the faults
-- planted for it (demo.CallFault; a fault's Arg matches a call that passes that text as any of
-- its arguments, NULL matches every call): every 'sleep:<s>' waits, then a 'raise' refuses the
-- call with "demo back office: <routine> refused <arg>", <arg> being the fault's Arg or, for a
-- fault of any call, the call's first argument. The raise also rolls the log row back.
create or replace function demo.LogCall(p_Routine text, p_Args jsonb) returns void
language plpgsql as $$
declare
  v_Fault record;
begin
  insert into demo.CallLog (Routine, Args) values (p_Routine, p_Args);
  for v_Fault in
    select f.Fault, coalesce(f.Arg, p_Args ->> 0, '') as Arg
    from demo.CallFault f
    where lower(f.Routine) = lower(p_Routine)
      and (f.Arg is null
           or exists (select 1 from jsonb_array_elements_text(p_Args) a (Value) where a.Value = f.Arg))
    order by f.Fault = 'raise', f.Fault
  loop
    if v_Fault.Fault = 'raise' then
      raise exception 'demo back office: % refused %', p_Routine, v_Fault.Arg;
    end if;
    perform pg_sleep(cast(substr(v_Fault.Fault, 7) as double precision));
  end loop;
end
$$;
