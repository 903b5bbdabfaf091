-- The client registration id: CustomRegID of the empty market's row, '' when absent or NULL.
select coalesce(CustomRegID, '') as CustomRegID from ParamSystem where Market = ''
